#pragma once
// An engine that plays nothing: it records what the session asks of it (commands, property
// writes) and reports only the events a test scripts, at the moment the test chooses.

#include "mpvengine.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariant>

class ScriptedEngine : public MpvEngine
{
    Q_OBJECT

public:
    using MpvEngine::MpvEngine;

    QList<QStringList> commands;
    QStringList writes;   // "name=value", in order
    // A list of the test that gets the commands too, for what it reads once the session has let
    // go of this engine (it does when it ends).
    QList<QStringList> *commandLog = nullptr;
    // The properties this libmpv lacks (an older one's); none by default.
    QSet<QString> lacking;

    bool knowsProperty(const QString &name) const override { return !lacking.contains(name); }

    void commandAsync(const QStringList &arguments) override
    {
        commands << arguments;
        if (commandLog)
            *commandLog << arguments;
    }
    // Recorded as text the way libmpv would take it: yes/no, a number, or the text itself.
    void setPropertyAsync(const QString &name, const QVariant &value) override
    {
        switch (value.typeId()) {
        case QMetaType::Bool:
            writes << name + QLatin1Char('=') + (value.toBool() ? "yes" : "no");
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            writes << name + QLatin1Char('=') + QString::number(value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            writes << name + QLatin1Char('=') + QString::number(value.toDouble());
            break;
        default:
            writes << name + QLatin1Char('=') + value.toString();
            break;
        }
    }

    // The commands of one kind ("loadfile", "stop", ...), in order.
    QList<QStringList> commandsNamed(const QString &name) const
    {
        QList<QStringList> out;
        for (const QStringList &c : commands) {
            if (!c.isEmpty() && c.first() == name)
                out << c;
        }
        return out;
    }
    // The last value written to a property; empty when none was.
    QString lastWrite(const QString &name) const
    {
        for (auto it = writes.crbegin(); it != writes.crend(); ++it) {
            if (it->startsWith(name + QLatin1Char('=')))
                return it->mid(name.size() + 1);
        }
        return {};
    }

    // libmpv's order when it opens a file: the loading hook, the file is loaded, playback starts.
    void openFile()
    {
        emit hookReceived(QStringLiteral("on_load"));
        emit fileLoadedReceived();
        emit playbackRestarted();
    }

    // libmpv reports its track list (the whole list as text).
    void reportTracks(const QString &json) { emit propertyChangedString(QStringLiteral("track-list"), json); }
};
