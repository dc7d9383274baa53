#pragma once
// InfoBarHelper: the relay through which native code or QML shows a transient message in the
// information bar of the player's controls. Stateless; each slot emits the signal of its kind.

#include <QObject>
#include <QString>

class InfoBarHelper : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultDurationMs = 5000;

    static InfoBarHelper *instance();

signals:
    void showSuccessMessage(const QString &text, int duration);
    void showInfoMessage(const QString &text, int duration);
    void showWarningMessage(const QString &text, int duration);
    void showErrorMessage(const QString &text, int duration);

public slots:
    void showSuccess(const QString &text, int duration = kDefaultDurationMs) { emit showSuccessMessage(text, duration); }
    void showInfo(const QString &text, int duration = kDefaultDurationMs) { emit showInfoMessage(text, duration); }
    void showWarning(const QString &text, int duration = kDefaultDurationMs) { emit showWarningMessage(text, duration); }
    void showError(const QString &text, int duration = kDefaultDurationMs) { emit showErrorMessage(text, duration); }

private:
    InfoBarHelper() = default;
};
