#pragma once
// An engine that plays nothing: it records what the session asks of it (commands, property
// writes) and reports only the events a test scripts, at the moment the test chooses.

#include "mpvengine.h"

#include <QHash>
#include <QList>
#include <QStringList>

class ScriptedEngine : public MpvEngine
{
    Q_OBJECT

public:
    using MpvEngine::MpvEngine;

    QList<QStringList> commands;
    QStringList writes;                    // "name=value", in order
    QHash<QString, QString> values;        // what reads return

    void commandAsync(const QStringList &arguments) override { commands << arguments; }
    QString getPropertyString(const QString &name, bool *ok = nullptr) override
    {
        if (ok)
            *ok = values.contains(name);
        return values.value(name);
    }
    void setPropertyString(const QString &name, const QString &value) override { written(name, value); }
    void setPropertyInt(const QString &name, int64_t value) override { written(name, QString::number(value)); }
    void setPropertyDouble(const QString &name, double value) override { written(name, QString::number(value)); }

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

    // libmpv's order when it opens a file: the loading hook, then the file is loaded.
    void openFile()
    {
        emit hookReceived(QStringLiteral("on_load"));
        emit fileLoadedReceived();
    }

private:
    void written(const QString &name, const QString &value)
    {
        writes << name + QLatin1Char('=') + value;
        values.insert(name, value);
    }
};
