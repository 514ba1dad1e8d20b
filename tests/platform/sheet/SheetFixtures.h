#pragma once
// Workbooks for the sheet tests: written once per test run (libxlsxwriter, Python's openpyxl and
// xlwt) into a temporary folder, plus the committed LibreOffice ones.
#include <QString>
#include <QStringList>

// The folder of the generated workbooks; empty when they could not be made (the reason in Error).
QString GeneratedFixtureDir(QString *error = nullptr);
// A committed fixture of tests/platform/sheet/fixtures.
QString CommittedFixture(const QString &fileName);
// The path of a generated or committed fixture by file name.
QString FixturePath(const QString &fileName);
