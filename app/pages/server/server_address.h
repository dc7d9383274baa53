#pragma once
// The three fields a server address is typed into (address, port, path), shared by the add/edit
// server dialog and the dialog of an alternative address: splitting an address into them,
// recognising a pasted address, checking the address field, assembling the final address, and
// the form a server's main address is stored in.
//
// ServerAddressEntry is what a dialog's view binds to: it holds the three texts, filters the
// port, runs every edit of the address field through `formatEdit` and applies a split one frame
// later through `applyPendingSplit`, and only while the dialog is still open.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace server_address {

// A text field's value: its text, the selection and the input method's composing range, offsets
// in UTF-16 units, -1 for none.
struct FieldValue
{
    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;
    int composingStart = -1;
    int composingEnd = -1;

    bool operator==(const FieldValue &other) const = default;
};

// An address split into base ("scheme://host"), port and path, in this order.
struct SplitUrl
{
    QString base;
    QString port;
    QString path;

    bool operator==(const SplitUrl &other) const = default;
};

std::optional<SplitUrl> splitUrl(const QString &text);

// Whether an edit of the address field looks like a paste: more than one character inserted in
// one edit, the replaced selection not counted, and no input method composing.
bool isPasteLikeEdit(const FieldValue &oldValue, const FieldValue &newValue);

struct FormatResult
{
    FieldValue value;                // what the field takes
    std::optional<SplitUrl> split;   // to be applied after the current frame, when set
};
FormatResult formatEditUpdate(const FieldValue &oldValue, const FieldValue &newValue);

enum class AddressError { none,
                          empty,
                          format };
AddressError validateAddress(const QString &address, const QString &port);
// The localised text of an error; the empty text for none.
QString addressErrorText(AddressError error);

// Whether the port field's text can be handed on: empty (the scheme's own port), a number from 1 to
// 65535, or 0 for a scheme without a port of its own (what splitting such an address puts there).
// A port the address cannot carry would otherwise be dropped while assembling, and the login would
// go to the scheme's port instead.
bool isValidPort(const QString &address, const QString &port);

// The address handed on from the three fields; the address field as typed when it cannot be read.
QString assembleUrl(const QString &address, const QString &port, const QString &path);

// Only digits, at most 5 of them.
QString filterPort(const QString &text);

// The form a main server address is stored in: scheme and host in lower case, everything else
// (a proxy's path such as "/Emby", a query) exactly as typed, since requests were made with it.
QString normalizeStoredUrl(const QString &url);

}   // namespace server_address

// The value the address field must take after one edit, and whether a split of a pasted whole
// address is pending.
struct AddressEdit
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(int selectionStart MEMBER selectionStart)
    Q_PROPERTY(int selectionEnd MEMBER selectionEnd)
    Q_PROPERTY(bool split MEMBER split)

public:
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;
    bool split = false;

    bool operator==(const AddressEdit &other) const = default;
};

class ServerAddressEntry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(QString addressError READ addressError NOTIFY addressErrorChanged)
    Q_PROPERTY(QString portError READ portError NOTIFY portErrorChanged)
    Q_PROPERTY(bool splitPending READ splitPending NOTIFY splitPendingChanged)

public:
    explicit ServerAddressEntry(QObject *parent = nullptr);

    QString address() const { return _address; }
    QString port() const { return _port; }
    QString path() const { return _path; }
    bool isOpen() const { return _open; }
    QString addressError() const { return _addressError; }
    QString portError() const { return _portError; }
    bool splitPending() const { return _pending.has_value(); }

    void setAddress(const QString &text);
    void setPort(const QString &text);   // filtered to at most 5 digits
    void setPath(const QString &text);
    void setOpen(bool open);

    // Fills the fields from a stored address (edit mode): split when it can be, else all of it
    // into the address field.
    Q_INVOKABLE void prefill(const QString &url);

    // One edit of the address field. When the edit was a paste of a whole address, the field takes
    // its base and a split is pending; the view calls applyPendingSplit once the next frame has
    // been drawn.
    Q_INVOKABLE AddressEdit formatEdit(const QString &oldText, int oldSelectionStart, int oldSelectionEnd,
                                       const QString &newText, int composingStart = -1, int composingEnd = -1);

    // Writes the pending port and path, only while the dialog is open, and asks the view to move
    // the focus: once, or twice when the path is not empty (signal moveFocus). Returns whether a
    // split was applied.
    Q_INVOKABLE bool applyPendingSplit();

    // The confirm action's check: sets addressError and portError and answers whether both fields
    // are valid.
    Q_INVOKABLE bool validate();
    Q_INVOKABLE QString assembledUrl() const;

signals:
    void addressChanged();
    void portChanged();
    void pathChanged();
    void openChanged();
    void addressErrorChanged();
    void portErrorChanged();
    void splitPendingChanged();
    void moveFocus(int steps);

private:
    QString _address;
    QString _port;
    QString _path;
    bool _open = true;
    QString _addressError;
    QString _portError;
    std::optional<server_address::SplitUrl> _pending;
};
