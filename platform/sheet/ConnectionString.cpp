/*
 * Builds the provider string for a workbook path and takes such strings apart again. The two
 * directions mirror each other: ConnectionStringValue quotes what ParseConnectionString would
 * otherwise split or trim, and the parser undoes that quoting. Parsing is a single pass in which
 * the index i only moves forward, and a syntax error reports where it stood.
 */
#include "platform/sheet/ConnectionString.h"
#include "platform/rtl/SysUtils.h"

namespace {

[[noreturn]] void BadSyntax(int position)
{
    throw Exception(QStringLiteral("La cadena de conexión no es válida a partir de la posición %1.").arg(position));
}

bool IsBlank(QChar c) { return c.unicode() <= ' '; }

bool NeedsQuotes(const QString &value)
{
    // An empty value needs no quotes, since "Key=;" already reads back as empty.
    if (value.isEmpty())
        return false;
    return value.contains(';') || value.contains('=') || value.contains('"') || value.contains('\'')
           || IsBlank(value.front()) || IsBlank(value.back());
}

QString Quoted(const QString &value, QChar quote)
{
    return quote + QString(value).replace(quote, QString(2, quote)) + quote;
}

} // namespace

QString ConnectionStringValue(const QString &value)
{
    if (!NeedsQuotes(value))
        return value;
    // The quote that does not occur in the value is preferred, so nothing needs doubling: a"b
    // becomes 'a"b' and it's becomes "it's". With both kinds present, double quotes are used and
    // the inner ones doubled.
    if (!value.contains('"') || value.contains('\''))
        return Quoted(value, '"');
    return Quoted(value, '\'');
}

QString AdoConnectionString(const QString &path)
{
    const QString dataSource = ConnectionStringValue(path);
    if (LowerCase(path.mid(path.lastIndexOf('.'))) == QStringLiteral(".xls"))
        return " Provider=Microsoft.Jet.OLEDB.4.0;  Data Source=" + dataSource + ";"
               + " Extended Properties=Excel 8.0;Persist Security Info=False ";
    // The extended properties hold a ";" of their own, so without the quotes HDR would be read as
    // a separate key.
    return " Provider=Microsoft.ACE.OLEDB.12.0;  Data Source=" + dataSource + ";" + " Extended Properties="
           + "'Excel 12.0 Xml;HDR=Yes'";
}

QHash<QString, QString> ParseConnectionString(const QString &text)
{
    QHash<QString, QString> values;
    const int n = int(text.size());
    int i = 0;
    for (;;) {
        while (i < n && (IsBlank(text[i]) || text[i] == ';'))
            ++i;
        if (i >= n)
            break;
        QString key;
        for (;;) {
            if (i >= n || text[i] == ';')
                BadSyntax(i);
            if (text[i] == '=') {
                // "a==b=c" has the key "a=b" and the value "c": a pair belongs to the key, a
                // single "=" ends it.
                if (i + 1 < n && text[i + 1] == '=') {
                    key += '=';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            key += text[i++];
        }
        key = LowerCase(Trim(key));
        if (key.isEmpty())
            BadSyntax(i);
        while (i < n && IsBlank(text[i]))
            ++i;
        QString value;
        if (i < n && (text[i] == '"' || text[i] == '\'')) {
            const QChar quote = text[i++];
            for (;;) {
                if (i >= n)
                    BadSyntax(i);
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            while (i < n && IsBlank(text[i]))
                ++i;
            // After the closing quote only blanks may come before the next ";" or the end, so
            // "'a'b" is an error.
            if (i < n && text[i] != ';')
                BadSyntax(i);
        } else {
            // Only ";" ends an unquoted value; an "=" or a quote further in is plain text.
            while (i < n && text[i] != ';')
                value += text[i++];
            value = Trim(value);
        }
        // A repeated key replaces the earlier value, so the last one counts.
        values.insert(key, value);
    }
    return values;
}
