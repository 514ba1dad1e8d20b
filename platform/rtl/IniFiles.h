#pragma once
// INI reader: section and key names in any letter case, values trimmed;
// a missing file, section or key gives the default.
#include <QHash>
#include <QString>

class TIniFile {
public:
    explicit TIniFile(const QString &fileName);
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool SectionExists(const QString &section) const;
    const QString &FileName() const { return FFileName; }
private:
    QString FFileName;
    QHash<QString, QHash<QString, QString>> FSections;   // keys lower-cased
};
