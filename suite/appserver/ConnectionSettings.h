#pragma once
// Which database a session's application server works on. The connection alias names a section
// of $ZORBIX_HOME/Version/Conexiones.ini:
//   [ALIAS]
//   Driver=SQLite            File=Data/zorbix.db     (relative to $ZORBIX_HOME)
//   Driver=PostgreSQL        Host=...  Port=5432  Database=...
// User and password never come from the file: the session's open entry gives them.
#include <QString>

struct TDatabaseSettings {
    enum TDriver { SQLite, PostgreSQL };
    TDriver Driver = SQLite;
    QString File;                // SQLite
    QString Host;                // PostgreSQL
    int Port = 5432;
    QString Database;
    bool Embedded = false;       // the default file, created with the schema and demo data
};

QString ConnectionSettingsFile();
// The alias's section; the embedded $ZORBIX_HOME/Data/zorbix.db when there is no file, no alias
// or no such section. Raises EDatabaseError for a section naming an unknown driver.
TDatabaseSettings ReadDatabaseSettings(const QString &alias);
