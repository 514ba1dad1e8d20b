/*
 * Turns a connection alias into the settings that TAppServer connects with. A blank alias, an
 * unknown section or an SQLite section without a File all lead to the embedded database, and a
 * driver other than the two known ones raises EDatabaseError.
 */
#include "suite/appserver/ConnectionSettings.h"
#include <QDir>
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Installation.h"
#include "platform/rtl/SysUtils.h"

QString ConnectionSettingsFile() { return QDir(ZorbixHome()).filePath("Version/Conexiones.ini"); }

namespace {

TDatabaseSettings EmbeddedDatabase() {
    TDatabaseSettings s;
    s.File = QDir(ZorbixHome()).filePath("Data/zorbix.db");
    s.Embedded = true;
    return s;
}

} // namespace

TDatabaseSettings ReadDatabaseSettings(const QString &alias) {
    const TIniFile ini(ConnectionSettingsFile());
    if (Trim(alias).isEmpty() || !ini.SectionExists(alias))
        return EmbeddedDatabase();
    const QString driver = ini.ReadString(alias, "Driver", "SQLite");
    TDatabaseSettings s;
    if (driver.compare("SQLite", Qt::CaseInsensitive) == 0) {
        const QString file = ini.ReadString(alias, "File", QString());
        if (file.isEmpty())
            return EmbeddedDatabase();
        s.Driver = TDatabaseSettings::SQLite;
        // An absolute File stays as it is; a relative one is resolved against the home directory,
        // not the working directory. Embedded stays false here, so TAppServer::Open installs no
        // schema in this file.
        s.File = QDir(ZorbixHome()).absoluteFilePath(file);
        return s;
    }
    if (driver.compare("PostgreSQL", Qt::CaseInsensitive) != 0)
        throw EDatabaseError(QString("Unknown database driver '%1' in section [%2] of %3")
                                 .arg(driver, alias, ConnectionSettingsFile()));
    s.Driver = TDatabaseSettings::PostgreSQL;
    s.Host = ini.ReadString(alias, "Host", "localhost");
    s.Port = ini.ReadInteger(alias, "Port", 5432);
    s.Database = ini.ReadString(alias, "Database", QString());
    return s;
}
