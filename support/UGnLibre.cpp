#include "support/UGnLibre.h"
#include <limits>
#include "platform/rtl/FormReader.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Installation.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/ConnectionSettings.h"
#include "suite/components/DataComponents.h"
#include "suite/components/VQuery.h"

TDtmGnLibre *DtmGnLibre = nullptr;

namespace {

// Written in either spelling by the suite's programs; the lookup ignores case, so both name this file.
QString TextosIni() { return ZorbixFile(QStringLiteral("Version/Textos.ini")); }

const QString ConnectionAlias = QStringLiteral("DBGnLibre");

// The installation says where the library's own connection leads, as for a session's alias; the
// embedded database when it says nothing. No open entry hands this connection a user, so a server
// connection takes USER_NAME and PASSWORD from the same section.
void ApplyConnectionSettings(VDatabase *database) {
    const TDatabaseSettings settings = ReadDatabaseSettings(ConnectionAlias);
    if (settings.Driver == TDatabaseSettings::SQLite) {
        database->setParamValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        database->setParamValue(QStringLiteral("DATABASE"), settings.File);
        return;
    }
    const TIniFile ini(ConnectionSettingsFile());
    database->setParamValue(QStringLiteral("DriverID"), QStringLiteral("PG"));
    database->setParamValue(QStringLiteral("SERVER"), settings.Host);
    database->setParamValue(QStringLiteral("Port"), QString::number(settings.Port));
    database->setParamValue(QStringLiteral("DATABASE"), settings.Database);
    for (const QString &key : {QStringLiteral("USER_NAME"), QStringLiteral("PASSWORD")})
        database->setParamValue(key, ini.ReadString(ConnectionAlias, key, QString()));
}

}   // namespace

TSqlDialect SqlDialect(const QString &driverName) {
    if (driverName == QLatin1String("MSSQL"))
        return TSqlDialect::MSSQL;
    if (driverName == QLatin1String("ORA"))
        return TSqlDialect::Oracle;
    return TSqlDialect::Other;
}

TDtmGnLibre::TDtmGnLibre(QObject *owner) : QObject(owner) {
    RegisterDataComponents();
    ReadComponentDescription(this, QStringLiteral(":/support/UGnLibre.json"));
    ApplyConnectionSettings(DBGnLibre);
}

TDtmGnLibre::~TDtmGnLibre() {
    delete gQrTemporalB;
    if (DtmGnLibre == this)
        DtmGnLibre = nullptr;
}

// Always the library's own connection, whichever connection raised the event.
void TDtmGnLibre::DBGnLibreAfterConnect(QObject *Sender) {
    Q_UNUSED(Sender);
    switch (SqlDialect(UpperCase(DBGnLibre->DriverName()))) {
    case TSqlDialect::MSSQL:
        DBGnLibre->ExecSQL(QStringLiteral("SET NOCOUNT OFF"));
        DBGnLibre->ExecSQL(QStringLiteral("SET DATEFORMAT dmy"));
        break;
    case TSqlDialect::Oracle:
        DBGnLibre->ExecSQL(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"));
        break;
    case TSqlDialect::Other:
        break;
    }
}

qint16 TDtmGnLibre::VersionMSSQL() {
    constexpr qint16 DefaultVersion = 65;
    const TIniFile ini(TextosIni());
    const QString text = ini.ReadString(QStringLiteral("VERSION"), QStringLiteral("MSSQL"), QStringLiteral("65"));
    int version = 0;
    // A number that a 16-bit version cannot hold is as unreadable as one that is not a number.
    if (!TryStrToInt(text, version) || version < std::numeric_limits<qint16>::min()
        || version > std::numeric_limits<qint16>::max())
        return DefaultVersion;
    return static_cast<qint16>(version);
}

QString TDtmGnLibre::FechaServidor(TDateTime pDTFecha) {
    const TIniFile ini(TextosIni());
    const QString pattern =
        ini.ReadString(QStringLiteral("FormatoFechaServidor"), QStringLiteral("Formato"), QString());
    if (pattern.isEmpty())
        throw Exception(QStringLiteral("No se ha configurado un formato para fecha de servidor"));
    return FormatDateTime(pattern, pDTFecha);
}
