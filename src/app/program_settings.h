// Where the program keeps what it remembers between runs: the register's
// settings and the window's (its place, the last port, the last folders).
#pragma once

#include <QSettings>
#include <QString>
#include <memory>

// The user's own settings of the program, or those of the INI file `file`
// when one is named (tests, which never touch the user's).
std::unique_ptr<QSettings> ProgramSettings(const QString& file);
