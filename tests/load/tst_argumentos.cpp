// How the open entry stores its arguments: the extra parameters cut into the parameter list and
// the first condition, the client version and date, the server identities.
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include "load/CNmQorva.h"
#include "suite/framework/Ugnproce.h"

// The functions under test store their results in globals that outlive each test. A test that
// depends on an earlier list therefore puts one there itself.
class TestArgumentos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void separarParametros_data();
    void separarParametros();
    void parametrosLargosTerminan();
    void parametrosEnBlancoNoTocanLaLista();
    void parametrosNoBlancosDanListaNueva();
    void versionYFecha_data();
    void versionYFecha();
    void argumentosEnSuLugar();
    void identidadesPorOmision();

private:
    static TArgumentosApertura Argumentos(const QString &parametros, const QString &versionFecha);
    QTemporaryDir FHome;
};

void TestArgumentos::initTestCase()
{
    QVERIFY(FHome.isValid());
    qputenv("ZORBIX_HOME", FHome.path().toUtf8());   // no settings file: the defaults
}

// Just the two arguments that get cut up vary; the other six are fixed fillers.
TArgumentosApertura TestArgumentos::Argumentos(const QString &parametros, const QString &versionFecha)
{
    return {"DCOM", "ALIAS", "SERVIDOR", "USUARIOLARGO", "secreto", "1", parametros, versionFecha};
}

void TestArgumentos::separarParametros_data()
{
    // The column lista is what gSlParams must hold afterwards, and condicion what the cutter
    // leaves in the text it was given. An entry that begins with AND goes to neither list nor text
    // when an earlier one has already become the condition.
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("lista");
    QTest::addColumn<QString>("condicion");
    QTest::newRow("word, quoted phrase, word") << "uno \"dos tres\" cuatro" << QStringList{"uno", "dos tres", "cuatro"} << "";
    QTest::newRow("two quoted conditions: the first stays")
        << "\"AND A = 1\" \"and B = 2\"" << QStringList{} << "AND A = 1";
    QTest::newRow("quoted condition between words") << "X \"AND COD_EMPL = 5\" Y" << QStringList{"X", "Y"} << "AND COD_EMPL = 5";
    // Without quotes the blanks cut the condition too: the word AND alone becomes the condition,
    // and COD_EMPL, = and 5 end up as plain parameters.
    QTest::newRow("unquoted condition is cut into words")
        << "X AND COD_EMPL = 5" << QStringList{"X", "COD_EMPL", "=", "5"} << "AND";
    QTest::newRow("blanks inside quotes are trimmed") << "\"   dos tres  \"" << QStringList{"dos tres"} << "";
    QTest::newRow("word right after a closing quote") << "\"dos tres\"cuatro" << QStringList{"dos tres", "cuatro"} << "";
    // An empty pair of quotes still counts as an entry, an empty one, while extra blanks between
    // words give none.
    QTest::newRow("two quotes alone") << "\"\"" << QStringList{""} << "";
    QTest::newRow("blanks around and between") << "   uno    dos   " << QStringList{"uno", "dos"} << "";
    QTest::newRow("control characters at the ends") << "\t\x01uno dos\r\n" << QStringList{"uno", "dos"} << "";
    // Inside the text just the blank separates words; tabs and other control characters are
    // dropped only at the two ends, as the row above shows.
    QTest::newRow("a tab belongs to its word") << "uno\tdos tres" << QStringList{"uno\tdos", "tres"} << "";
    // The first three letters decide, in any case, and not the whole word: Andes is taken for a
    // condition.
    QTest::newRow("longer word beginning with AND") << "Andes uno" << QStringList{"uno"} << "Andes";
    QTest::newRow("first AND entry stays, any case") << "x andy ANDz" << QStringList{"x"} << "andy";
    QTest::newRow("unclosed quote") << "\"abc def" << QStringList{"", "abc", "def"} << "";
    QTest::newRow("quote inside a word") << "ab\"cd ef" << QStringList{"b", "cd", "ef"} << "";
    QTest::newRow("non-ASCII words") << "Nómina \"Año 2024\"" << QStringList{"Nómina", "Año 2024"} << "";
}

void TestArgumentos::separarParametros()
{
    QFETCH(QString, texto);
    QFETCH(QStringList, lista);
    QFETCH(QString, condicion);
    // The argument is both input and output: the text goes in, and the condition, or an empty
    // string, comes back in the same variable.
    SepararParametros(texto);
    QVERIFY(gSlParams);
    QCOMPARE(*gSlParams, lista);
    QCOMPARE(texto, condicion);
}

// The cutter's limit: texts of that length made of the cases that loop the most.
void TestArgumentos::parametrosLargosTerminan()
{
    // The size check below holds for an odd limit. With a limit of 5 the text would be "a a a": 5
    // / 2 = 2 pairs and a last letter, which makes 3 words, or 5 / 2 + 1.
    QString palabras = QString("a ").repeated(MaxLongitudParametros / 2) + "a";
    QCOMPARE(palabras.size(), MaxLongitudParametros);
    SepararParametros(palabras);
    QCOMPARE(gSlParams->size(), MaxLongitudParametros / 2 + 1);

    // An odd number of quotes makes half as many pairs, each an empty entry, and one quote without
    // a partner, which adds a last empty entry. With 5 quotes that is 2 + 1 = 3.
    QString comillas = QString("\"").repeated(MaxLongitudParametros);
    SepararParametros(comillas);
    QCOMPARE(gSlParams->size(), MaxLongitudParametros / 2 + 1);
    QVERIFY(gSlParams->last().isEmpty());
}

void TestArgumentos::parametrosEnBlancoNoTocanLaLista()
{
    QStringList *anterior = new QStringList{"queda"};
    delete gSlParams;
    // The global takes over the new list, so the old one is deleted first. The pointer is kept
    // aside to check below that the very same object is still there, and not a new list with equal
    // content.
    gSlParams = anterior;
    GuardarArgumentos(Argumentos("  \t ", ""));
    QCOMPARE(gSlParams, anterior);
    QCOMPARE(*gSlParams, QStringList{"queda"});
    // Blank parameters are stored as they came, untrimmed, although they are not cut into a list.
    QCOMPARE(gStParHpv, QString("  \t "));
}

void TestArgumentos::parametrosNoBlancosDanListaNueva()
{
    delete gSlParams;
    gSlParams = new QStringList{"antes"};
    // The one entry is a condition, so the new list stays empty and the text without its quotes
    // becomes gStParHpv. The old entry "antes" must not survive.
    GuardarArgumentos(Argumentos("\"AND X = 1\"", ""));
    QVERIFY(gSlParams->isEmpty());
    QCOMPARE(gStParHpv, QString("AND X = 1"));
}

void TestArgumentos::versionYFecha_data()
{
    QTest::addColumn<QString>("argumento");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("fecha");
    // The text is cut at the semicolons: the first part is the version, the second the date, and
    // further parts are ignored. A part that is missing comes out empty, so ";15/03/2024" has a
    // date and no version.
    QTest::newRow("version and date") << "5.1.2;15/03/2024" << "5.1.2" << "15/03/2024";
    QTest::newRow("version alone") << "5.1.2" << "5.1.2" << "";
    QTest::newRow("three parts") << "5.1.2;15/03/2024;sobra" << "5.1.2" << "15/03/2024";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("date alone") << ";15/03/2024" << "" << "15/03/2024";
    QTest::newRow("ends in its only separator") << "5.1.2;" << "5.1.2" << "";
}

void TestArgumentos::versionYFecha()
{
    QFETCH(QString, argumento);
    QFETCH(QString, version);
    QFETCH(QString, fecha);
    GuardarArgumentos(Argumentos("", argumento));
    QCOMPARE(gStVersionCliente, version);
    QCOMPARE(gStFechaCliente, fecha);
}

void TestArgumentos::argumentosEnSuLugar()
{
    // Each argument has a value of its own, so two arguments stored in each other's place would be
    // noticed. The parameter "uno" is no condition, which is why gStParHpv ends up empty.
    GuardarArgumentos({"PROTO", "ALIAS", "SRV", "USR", "CLAVE", "7", "uno", "v;f"});
    QCOMPARE(gStProtocolo, QString("PROTO"));
    QCOMPARE(gStAliasCnx, QString("ALIAS"));
    QCOMPARE(gStParSrv, QString("SRV"));
    QCOMPARE(gStParUsu, QString("USR"));
    QCOMPARE(gStParPas, QString("CLAVE"));
    QCOMPARE(gStParEmp, QString("7"));
    QCOMPARE(*gSlParams, QStringList{"uno"});
    QCOMPARE(gStParHpv, QString());
}

void TestArgumentos::identidadesPorOmision()
{
    GuardarArgumentos(Argumentos("", ""));
    // Of the two identifiers and the token just the form is checked: upper-case hexadecimal groups
    // in braces, and 16 lower-case hexadecimal digits. The anchors at both ends rule out extra
    // text around them. The server names are compared in full.
    const QRegularExpression guid("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$");
    QVERIFY(guid.match(gStServerGUID).hasMatch());
    QVERIFY(guid.match(gStServerGUIDNet).hasMatch());
    QVERIFY(gStServerGUID != gStServerGUIDNet);
    QVERIFY(QRegularExpression("^[0-9a-f]{16}$").match(gStPublicKeyToken).hasMatch());
    QCOMPARE(gStServerName, QString("ZNmQorva.ZNmQorvaDmr"));
    QCOMPARE(gStServerNameNet, QString("ZNmQorvaBD.ZNmQorva"));
}

QTEST_MAIN(TestArgumentos)
#include "tst_argumentos.moc"
