// The in-memory error list: line format, message cleaning, the 1024 cut, the error flag,
// copied data packets and the failures of a list that was never started.
#include <QTemporaryDir>
#include <QtTest>
#include "platform/db/DBClient.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "support/UGnLibre.h"

// A new library object per test means that the list starts closed, which addingBeforeStartFails()
// depends on.
class TestErrorList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void lineWithCode_data();
    void lineWithCode();
    void lineWithoutCode_data();
    void lineWithoutCode();
    void longMessageIsCutToTheField();
    void startEmptiesListAndClearsFlag();
    void closingLeavesEverything();
    void addingBeforeStartFails();
    void copiedPacketRowsFollowTheList_data();
    void copiedPacketRowsFollowTheList();
    void copyingABrokenPacketAddsNothing_data();
    void copyingABrokenPacketAddsNothing();
    void esNumero_data();
    void esNumero();

private:
    QStringList Lines() const;
    QTemporaryDir FHome;
    std::unique_ptr<TDtmGnLibre> FLib;
};

namespace {

// Builds a data packet in the client data set's XML form, with one text field and a row per text.
// The field name can be changed to get a well-formed packet that lacks the expected field.
QString Packet(const QStringList &texts, const QString &fieldName = "TEX_EROR") {
    QString rows;
    // Escaping lets texts with tags or quotes, such as "<b>4:</b>  cuatro", travel inside an
    // attribute. Both arg() calls replace their two marks in one pass, so a %1 inside a text is
    // left alone.
    for (const QString &text : texts)
        rows += QString("<ROW %1=\"%2\"/>").arg(fieldName, text.toHtmlEscaped());
    return QString(R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
                   R"(<FIELD attrname="%1" fieldtype="bin.hex" SUBTYPE="Text"/></FIELDS>)"
                   R"(<PARAMS/></METADATA><ROWDATA>%2</ROWDATA></DATAPACKET>)")
        .arg(fieldName, rows);
}

}   // namespace

void TestErrorList::initTestCase() {
    QVERIFY(FHome.isValid());
    qputenv("ZORBIX_HOME", FHome.path().toUtf8());
}

void TestErrorList::init() {
    FLib = std::make_unique<TDtmGnLibre>();
}

void TestErrorList::cleanup() {
    FLib.reset();
    // The format settings are global and esNumero() changes them, so they go back to their
    // defaults for the next test.
    ResetFormatSettings();
}

// Walks the list itself and leaves its cursor at the end.
QStringList TestErrorList::Lines() const {
    QStringList lines;
    TClientDataSet *list = FLib->CdsRptErrores;
    for (list->First(); !list->Eof(); list->Next())
        lines << list->FieldByName("TXT_ERRO")->AsString();
    return lines;
}

// The line is the code in bold with a colon, two blanks, and the message once cleaned and trimmed.
void TestErrorList::lineWithCode_data() {
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("line");
    QTest::newRow("driver prefixes and blanks go")
        << QVariant(812.0) << "  [Microsoft][ODBC]Clave duplicada\r\n" << "<b>812:</b>  Clave duplicada";
    // Rounding to the even neighbour would give 2; the half has to go away from zero, as the next
    // row shows with -2.5.
    QTest::newRow("half rounds up") << QVariant(2.5) << "x" << "<b>3:</b>  x";
    QTest::newRow("negative half rounds away from zero") << QVariant(-2.5) << "x" << "<b>-3:</b>  x";
    QTest::newRow("fraction rounds to nearest") << QVariant(7.4) << "x" << "<b>7:</b>  x";
    QTest::newRow("numeric text is a number") << QVariant("12") << "x" << "<b>12:</b>  x";
    QTest::newRow("text code stays") << QVariant("ABC") << "x" << "<b>ABC:</b>  x";
    // Trimming applies to the message; a code that is not a number is placed in the tag exactly as
    // given.
    QTest::newRow("text code is not trimmed") << QVariant(" AB ") << "x" << "<b> AB :</b>  x";
    QTest::newRow("null code is empty") << Null() << "x" << "<b>:</b>  x";
    QTest::newRow("prefix in capitals") << QVariant(1) << "[PHYS]Error" << "<b>1:</b>  Error";
    QTest::newRow("prefix in small letters") << QVariant(1) << "[sql server]Error" << "<b>1:</b>  Error";
    QTest::newRow("schema prefix") << QVariant(1) << "Tabla dbo.NM_NOVED" << "<b>1:</b>  Tabla NM_NOVED";
    QTest::newRow("every native client and Firedac")
        << QVariant(1) << "[SQL Server Native Client 10.0][SQL Server Native Client 11.0]"
                          "[SQL Server Native Client 12.0][FireDAC]a"
        << "<b>1:</b>  a";
    // Taking out the inner [Phys] joins the rest into a new [Phys], which stays because a prefix
    // is removed in a single pass.
    QTest::newRow("no second scan of what a removal joins") << QVariant(1) << "[Ph[Phys]ys]" << "<b>1:</b>  [Phys]";
    // The prefixes are removed one after another. [ODBC] goes first and leaves [SQL Server]x,
    // which the later pass for [SQL Server] reduces to x.
    QTest::newRow("an earlier removal feeds a later one") << QVariant(1) << "[SQL [ODBC]Server]x" << "<b>1:</b>  x";
    // The opposite nesting: when [SQL Server] goes and leaves [ODBC], the pass for [ODBC] is
    // already over. Reordering the removals would break one of these two rows.
    QTest::newRow("a later removal does not feed an earlier one")
        << QVariant(1) << "[OD[SQL Server]BC]" << "<b>1:</b>  [ODBC]";
    // Two blanks before the prefix and one after it make three; just the ends are trimmed.
    QTest::newRow("inner blanks stay") << QVariant(1) << "a  [ODBC] b" << "<b>1:</b>  a   b";
    QTest::newRow("control characters are trimmed") << QVariant(1) << "\t\x01msg\x1f" << "<b>1:</b>  msg";
    // The message is trimmed before it joins the tag, so the two separating blanks remain at the
    // end of the line.
    QTest::newRow("only blanks leaves the two after the tag") << QVariant(1) << "   " << "<b>1:</b>  ";
}

void TestErrorList::lineWithCode() {
    QFETCH(QVariant, code);
    QFETCH(QString, message);
    QFETCH(QString, line);
    FLib->InicLog();
    FLib->GrabarLogCli(code, message);
    QCOMPARE(Lines(), QStringList{line});
    QVERIFY(FLib->gBoIndErro);
}

void TestErrorList::lineWithoutCode_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("line");
    QTest::newRow("cleaned and trimmed") << " [Microsoft][ODBC][SQL Server]Clave dbo.X \n" << "Clave X";
    // An empty message still adds a row and sets the flag.
    QTest::newRow("only blanks gives an empty line") << "   " << "";
}

void TestErrorList::lineWithoutCode() {
    QFETCH(QString, message);
    QFETCH(QString, line);
    FLib->InicLog();
    FLib->GrabarLogQ2Cli(message);
    QCOMPARE(Lines(), QStringList{line});
    QVERIFY(FLib->gBoIndErro);
}

void TestErrorList::longMessageIsCutToTheField() {
    FLib->InicLog();
    const QString message(2000, 'x');
    FLib->GrabarLogCli(QVariant(5), message);
    FLib->GrabarLogQ2Cli(message);
    const QStringList lines = Lines();
    QCOMPARE(lines.size(), 2);
    // The limit covers the whole line: "<b>5:</b>" and the two blanks take 11 characters, which
    // leaves 1013 for the message.
    QCOMPARE(lines[0], "<b>5:</b>  " + message.left(1024 - 11));
    QCOMPARE(lines[0].size(), 1024);
    QCOMPARE(lines[1], message.left(1024));
}

void TestErrorList::startEmptiesListAndClearsFlag() {
    FLib->InicLog();
    FLib->GrabarLogCli(QVariant(1), "uno");
    FLib->GrabarLogQ2Cli("dos");
    FLib->InicLog();
    // A second start on a list that is already open and empty must work too.
    FLib->InicLog();
    QVERIFY(Lines().isEmpty());
    QVERIFY(!FLib->gBoIndErro);
}

void TestErrorList::closingLeavesEverything() {
    FLib->InicLog();
    FLib->GrabarLogCli(QVariant(1), "uno");
    const TDateTime before = Now();
    TDateTime end = 0;
    // The second argument is an output: it receives the closing time, which is checked against the
    // clock before and after.
    FLib->CerrarLog(before - 1, end);
    QVERIFY(end >= before && end <= Now());
    QCOMPARE(Lines(), QStringList{"<b>1:</b>  uno"});
    QVERIFY(FLib->gBoIndErro);
    QVERIFY(FLib->CdsRptErrores->Active());
}

void TestErrorList::addingBeforeStartFails() {
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, FLib->GrabarLogCli(QVariant(1), "uno"));
    // The flag is raised before the line is written, so it is set even though the list refused the
    // line.
    QVERIFY(FLib->gBoIndErro);
    // Cleared so that the next check proves the second method sets it by itself.
    FLib->gBoIndErro = false;
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, FLib->GrabarLogQ2Cli("dos"));
    QVERIFY(FLib->gBoIndErro);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, FLib->CopiarErrores(Packet({"tres"})));
    QVERIFY(!FLib->CdsRptErrores->Active());
}

void TestErrorList::copiedPacketRowsFollowTheList_data() {
    QTest::addColumn<bool>("flag");
    QTest::newRow("flag set stays set") << true;
    QTest::newRow("flag clear stays clear") << false;
}

void TestErrorList::copiedPacketRowsFollowTheList() {
    QFETCH(bool, flag);
    FLib->InicLog();
    FLib->GrabarLogQ2Cli("uno");
    FLib->GrabarLogQ2Cli("dos");
    // The two lines above have set the flag, so it is put to the wanted value by hand before the
    // copy.
    FLib->gBoIndErro = flag;
    const QString longRow(1100, 'y');
    // Copied rows are not cleaned or trimmed, unlike logged messages: "[ODBC]" and the blanks
    // stay. The 1024 limit still applies.
    FLib->CopiarErrores(Packet({"  [ODBC]tres ", "<b>4:</b>  cuatro", longRow}));
    QCOMPARE(Lines(), QStringList({"uno", "dos", "  [ODBC]tres ", "<b>4:</b>  cuatro", longRow.left(1024)}));
    QCOMPARE(FLib->gBoIndErro, flag);
}

void TestErrorList::copyingABrokenPacketAddsNothing_data() {
    QTest::addColumn<QString>("packet");
    QTest::newRow("not a packet") << "Clave duplicada";
    QTest::newRow("not XML") << "<DATAPACKET><METADATA>";
    // This packet can be read; it fails because its field has another name.
    QTest::newRow("no TEX_EROR field") << Packet({"uno"}, "TXT_OTRO");
}

void TestErrorList::copyingABrokenPacketAddsNothing() {
    QFETCH(QString, packet);
    FLib->InicLog();
    FLib->GrabarLogQ2Cli("uno");
    QVERIFY_THROWS_EXCEPTION(Exception, FLib->CopiarErrores(packet));
    // The failure must leave the earlier line and add no partial row.
    QCOMPARE(Lines(), QStringList{"uno"});
}

void TestErrorList::esNumero_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QChar>("decimalSeparator");
    QTest::addColumn<bool>("number");
    QTest::newRow("float") << QVariant(812.0) << QChar('.') << true;
    QTest::newRow("integer") << QVariant(-3) << QChar('.') << true;
    QTest::newRow("text in the number format") << QVariant("1,5") << QChar(',') << true;
    // The same text as above: with the point as decimal separator, the comma is the thousands
    // separator and "1,5" is no number.
    QTest::newRow("text in another number format") << QVariant("1,5") << QChar('.') << false;
    QTest::newRow("words") << QVariant("abc") << QChar('.') << false;
    QTest::newRow("null") << Null() << QChar('.') << false;
}

void TestErrorList::esNumero() {
    QFETCH(QVariant, value);
    QFETCH(QChar, decimalSeparator);
    QFETCH(bool, number);
    FormatSettings().DecimalSeparator = decimalSeparator;
    // Set to the opposite character, so that the two separators never coincide.
    FormatSettings().ThousandSeparator = decimalSeparator == ',' ? QChar('.') : QChar(',');
    QCOMPARE(FLib->EsNumero(value), number);
}

QTEST_GUILESS_MAIN(TestErrorList)
#include "tst_errorlist.moc"
