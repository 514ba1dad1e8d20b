/*
 * Loads an INI file whole in the constructor and answers every later query from memory. Section
 * and key names are trimmed and lower-cased both when stored and when looked up, and the two sides
 * must stay alike for a name to be found.
 */
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include <QFile>
#include <QStringDecoder>

namespace {

// Settings files come from Windows editors as often as from ours: UTF-8 when it decodes, else Latin-1.
QString DecodeIniText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace

TIniFile::TIniFile(const QString &fileName) : FFileName(fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Null until the first section header, so keys above it are dropped. It points into FSections,
    // and the only statement that inserts there also sets it anew.
    QHash<QString, QString> *current = nullptr;
    for (const QString &raw : DecodeIniText(file.readAll()).split('\n')) {
        const QString line = Trim(raw);
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            const QString name = Trim(line.mid(1, close < 0 ? -1 : close - 1)).toLower();
            // Creates the section even when no key follows, and a repeated header continues the
            // section already there.
            current = &FSections[name];
            continue;
        }
        // Only the first = splits the line, so a value may contain more of them.
        const qsizetype eq = line.indexOf('=');
        if (!current || eq < 0)
            continue;
        const QString key = Trim(line.left(eq)).toLower();
        // The first of repeated keys wins, as the system's own reader does.
        if (!key.isEmpty() && !current->contains(key))
            current->insert(key, Trim(line.mid(eq + 1)));
    }
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const auto s = FSections.constFind(Trim(section).toLower());
    if (s == FSections.cend())
        return def;
    const auto k = s->constFind(Trim(key).toLower());
    return k == s->cend() ? def : *k;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    QString text = ReadString(section, key, QString());
    // StrToIntDef knows hexadecimal by a leading $: "0x1F" becomes "$1F", which reads as 31.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = '$' + text.mid(2);
    return StrToIntDef(text, def);
}

bool TIniFile::SectionExists(const QString &section) const
{
    return FSections.contains(Trim(section).toLower());
}
