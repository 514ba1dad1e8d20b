#pragma once
// Connection strings of the spreadsheet providers: "Key=Value;" pairs, values optionally quoted.
#include <QHash>
#include <QString>

// The provider string for a workbook: the Jet form for ".xls", the ACE form otherwise.
// The path stands as given unless it could be misread (";", "=", quotes, blanks at its ends);
// then it is quoted so that it still names exactly that file.
QString AdoConnectionString(const QString &path);

// A value in the form the connection-string syntax reads back as exactly that text.
QString ConnectionStringValue(const QString &value);

// Keys in lower case, blanks around keys and unquoted values dropped, "==" in a key an "=";
// a quoted value ends at its closing quote, a doubled quote inside it standing for one.
// Raises Exception on a string that does not follow that syntax.
QHash<QString, QString> ParseConnectionString(const QString &text);
