// The error report: the error list and the session's server error-log rows, read through the
// application server from the embedded database, under the company's header.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include "tests/platform/report/PdfTools.h"
#include "platform/db/DBClient.h"
#include "platform/report/Report.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/Forms.h"
#include "suite/appserver/AppSession.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VDCOMConnection.h"
#include "support/UGnLibre.h"

namespace {

// Used for the company header, the session and the log rows alike; the report shows server rows
// whose company and session both match.
constexpr int Empresa = 1;
const QString NombreEmpresa = QStringLiteral("ZORBIX DEMOSTRACION S.A.");

// One plain colour, so that a single pixel of the rendered page is enough to recognise the logo.
QByteArray RedLogo() {
    QImage logo(160, 100, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return png;
}

// The demo company gets a logo; the server offers no way to write one, so it goes straight into the file.
void StoreLogo(const QString &databaseFile) {
    {
        // The connection and the query live in an inner block because removeDatabase() expects
        // that no object still uses the connection by then.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "logo");
        db.setDatabaseName(databaseFile);
        QVERIFY(db.open());
        QSqlQuery update(db);
        QVERIFY(update.prepare("UPDATE GN_EMPRE SET BMP_REPO = ? WHERE COD_EMPR = ?"));
        update.addBindValue(RedLogo());
        update.addBindValue(Empresa);
        QVERIFY(update.exec());
    }
    QSqlDatabase::removeDatabase("logo");
}

// Adds a log row through the server. Each distinct placeholder gets one value, in order of first
// appearance: :U and :H occur twice in the statement, yet six values serve U, H, E, L, P and T.
void AddServerRow(int company, int session, const QString &text) {
    QVariantList args{QVariantList{"INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA, "
                                   "COD_PROG, FEC_PROC, RMT_THRD, TXT_ERRO) VALUES (:U, :H, 'A', :E, :L, :U, :P, :H, 0, :T)",
                                   "PRUEBA", VarFromDateTime(Now()), company, session, "ZNmQorva", text},
                      QVariant(), QVariant()};
    const QVariant result = SessionAppServer().Invoke("EjecutarSQL", args);
    // A result of 1 means failure, with the message left in the third argument. qFatal ends the
    // run at once, since a test without its rows would fail for a misleading reason.
    if (result.toInt() == 1)
        qFatal("cannot add a log row: %s", qPrintable(args[2].toString()));
}

// Counts from 1, so Numbered(40, ...) ends in a line with 40, which the tests look for as the last
// one.
QStringList Numbered(int count, const QString &pattern) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << pattern.arg(i);
    return lines;
}

}   // namespace

// Each test fills the error list and the server's log, calls Show(), and checks what the modal
// hook copied while the report was on display. Printed(), Texts() and Text() look into that copy
// by object name; ExportShown() turns the same report into a PDF for checks on text and pixels.
// The company data set and its connection serve all tests, while the library object and the
// session number are new for each.
class TestRptErrores : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void storedTemplate();
    void emptyListAndNoServerRows();
    void listThenServerRowsShaded();
    void codePrintsBold();
    void longServerTextSplitsAcrossPages();
    void title_data();
    void title();
    void footer_data();
    void footer();
    void clienteChangesNothing();
    void nextReportReopensTheLog();
    void unreachableServerShowsNoReport();
    void sixtyLinesArtefact();

private:
    void Show(bool pBoCliente = false);
    QList<TPreparedObject> Printed(const QString &objectName) const;
    QStringList Texts(const QString &objectName) const;
    QString Text(const QString &objectName) const;
    QString ExportShown(const QString &fileName);

    QTemporaryDir FHome;
    QTemporaryDir FOut;
    QObject FForm;                        // stands for the process form that owns the company data set
    // Both objects have FForm as parent, which deletes them; the pointers here do not own.
    VDCOMConnection *FConnection = nullptr;
    VClientDataSet *FQryGnEmpre = nullptr;
    std::unique_ptr<TDtmGnLibre> FLib;
    int FSession = 0;
    // How often a modal dialog came up. Zero after Show() means that no report was shown.
    int FShown = 0;
    // Copied inside the hook and cleared by init(), so the checks cannot see pages of an earlier
    // test.
    QList<TPreparedPage> FPages;
};

void TestRptErrores::initTestCase() {
    QVERIFY(FHome.isValid() && FOut.isValid());
    // Has to come before the server is opened, which creates its database below this folder.
    qputenv("ZORBIX_HOME", FHome.path().toUtf8());
    SessionAppServer().Open();   // the embedded database, created with its demo rows
    // Before the company data set is opened: it reads BMP_REPO then, and a logo stored later would
    // be missing from the header.
    StoreLogo(QDir(FHome.path()).filePath("Data/zorbix.db"));

    FConnection = new VDCOMConnection(&FForm);
    FQryGnEmpre = new VClientDataSet(&FForm);
    FQryGnEmpre->setObjectName("QryGnEmpre");
    FQryGnEmpre->setProviderName("DtsPGeneral");
    FQryGnEmpre->setRemoteServer(FConnection);
    FQryGnEmpre->setSQL({"SELECT NOM_EMPR, NIT_EMPR, PAI_EMPR, BMP_REPO", "FROM GN_EMPRE",
                         "WHERE COD_EMPR = :P_COD_EMPR"});
    // The parameter needs its value before Open(), which runs the query with it.
    FQryGnEmpre->Params().ParamByName("P_COD_EMPR")->setAsSmallInt(Empresa);
    FQryGnEmpre->Open();
    QCOMPARE(FQryGnEmpre->RecordCount(), 1);
}

void TestRptErrores::init() {
    FLib = std::make_unique<TDtmGnLibre>();
    FLib->InicLog();
    FLib->gSmCodigoEmpresa = Empresa;
    // Log rows of earlier tests stay in the database; a new session number for each test keeps
    // them out of its report.
    FSession = SessionAppServer().NuevaSesion(Empresa, "PRUEBA", "ZNmQorva");
    FShown = 0;
    FPages.clear();
    // Takes the place of the user at the preview: the hook counts the call, copies the pages and
    // answers mrOk, so the run does not wait for a window to be closed.
    Application().setModalHook([this](QDialog *) {
        ++FShown;
        FPages = FLib->RptErrores->PreparedPages();
        return int(mrOk);
    });
}

void TestRptErrores::cleanup() {
    // The hook uses FLib, so it is taken out before the library object is destroyed.
    Application().setModalHook(nullptr);
    FLib.reset();
}

void TestRptErrores::Show(bool pBoCliente) {
    FLib->GenerarRptError(FSession, FQryGnEmpre, pBoCliente);
}

// Pages in order, then the objects in their order on the page, so the rows of a band come out in
// the sequence they were printed.
QList<TPreparedObject> TestRptErrores::Printed(const QString &objectName) const {
    QList<TPreparedObject> printed;
    for (const TPreparedPage &page : FPages)
        for (const TPreparedObject &object : page.Objects)
            if (object.Name == objectName)
                printed << object;
    return printed;
}

QStringList TestRptErrores::Texts(const QString &objectName) const {
    QStringList texts;
    for (const TPreparedObject &object : Printed(objectName))
        texts << object.Text();
    return texts;
}

// The marker separates an object that was not printed from one printed with empty text.
QString TestRptErrores::Text(const QString &objectName) const {
    const QStringList texts = Texts(objectName);
    return texts.isEmpty() ? QStringLiteral("<missing>") : texts.first();
}

// Works on the report prepared by the last Show(), so that has to be called first.
QString TestRptErrores::ExportShown(const QString &fileName) {
    const QString pdf = QDir(FOut.path()).filePath(fileName);
    FLib->RptErrores->ExportPdf(pdf);
    return pdf;
}

void TestRptErrores::storedTemplate() {
    const TRptTemplate &report = FLib->RptErrores->Template();
    // Letter size in millimetres. Margins of 10 on all sides leave 215.9 - 20 = 195.9 by 279.4 -
    // 20 = 259.4.
    QCOMPARE(report.Page.Size(), QSizeF(215.9, 279.4));
    QCOMPARE(report.Page.PrintArea(), QRectF(10, 10, 195.9, 259.4));
    QStringList bands;
    // Written as name and data set, so a band bound to no data, such as the page header, ends in a
    // bare colon.
    for (const TRptBand &band : report.Bands)
        bands << band.Name + ":" + band.DataSet;
    QCOMPARE(bands, QStringList({"PageHeader1:", "MasterData1:CdsRptErrores", "MasterData2:QryGnDloge", "PageFooter1:"}));
    QStringList variables;
    // The equals sign appears only with a valid value, which tells a variable preset to an empty
    // text ("gStTituloReporte=") from one with no value.
    for (const TRptVariable &variable : report.Variables)
        variables << variable.Category + "/" + variable.Name + (variable.Value.isValid() ? "=" + variable.Value.toString() : "");
    QCOMPARE(variables, QStringList({" Globales/gStCodUsua", " Globales/gStDateFormat", " Globales/gStNomProg",
                                     " Globales/gStRptDefinicion=", " Globales/gStTituloReporte=", " Reporte/gSmCodEmpr"}));
    // The shade of alternate rows; listThenServerRowsShaded finds the same grey in the rendered
    // page.
    QCOMPARE(report.Bands[1].Objects.first().Highlight.Color, QColor(233, 233, 233));
    QCOMPARE(FLib->frxDtsErrorres->DataSet(), static_cast<TDataSet *>(FLib->CdsRptErrores));
    QCOMPARE(FLib->frxDtsGnDloge->DataSet(), static_cast<TDataSet *>(FLib->QryGnDloge));
    // Unbound in the template: GenerarRptError attaches the company data set it is given, as
    // nextReportReopensTheLog confirms.
    QVERIFY(!FLib->frxDtsGnEmpre->DataSet());
}

void TestRptErrores::emptyListAndNoServerRows() {
    Show();
    // An empty log still produces a report, with header and footer on one page.
    QCOMPARE(FShown, 1);
    QCOMPARE(FPages.size(), 1);
    QVERIFY(Texts("QryErroresTEX_EROR").isEmpty());
    QVERIFY(Texts("Memo7").isEmpty());
    QCOMPARE(Text("QryGnEmpreNOM_EMPR"), NombreEmpresa);
    QCOMPARE(Text("QryGnEmpreNIT_EMPR"), QStringLiteral("NIT: 900123456-1"));
    QCOMPARE(Text("Memo2"), QStringLiteral("Reporte Errores"));
    QCOMPARE(Text("SysMemo1"), QStringLiteral("Página: 1"));

    const QStringList text = PdfTools::PageTexts(ExportShown("vacio.pdf"));
    QCOMPARE(text.size(), 1);
    QStringList lines = text[0].split('\n', Qt::SkipEmptyParts);
    // The gaps between columns depend on how the text is extracted, so runs of blanks are cut to
    // one; lines holding nothing but blanks become empty and are dropped next.
    for (QString &line : lines)
        line = line.simplified();
    lines.removeAll(QString());
    QCOMPARE(lines.size(), 5);   // name; tax number and page; title and date; time; the footer
    QCOMPARE(lines[0], NombreEmpresa);
    QVERIFY(lines[1].startsWith("NIT: 900123456-1 Página: 1"));
    QVERIFY(lines[2].startsWith("Reporte Errores Fecha: "));
    QVERIFY(lines[3].startsWith("Hora: "));
    // The line ends right after the label because no user code has been set.
    QVERIFY(lines.last().startsWith("Zorbix:") && lines.last().endsWith("Usuario:"));
}

void TestRptErrores::listThenServerRowsShaded() {
    FLib->GrabarLogCli(1234.0, "Clave duplicada");
    // A numeric code prints as a whole number with halves going up: 2.5 comes out as 3, where
    // rounding to even would give 2. A text code prints as it is.
    FLib->GrabarLogCli(2.5, "Sin contrato");
    FLib->GrabarLogCli("ABC", "Concepto errado");
    AddServerRow(Empresa, FSession, "Servidor uno");
    AddServerRow(Empresa, FSession, "Servidor dos");
    // Neither of the next two rows may print: one has the right company but another session, the
    // other the right session but another company.
    AddServerRow(Empresa, FSession + 1, "Otra sesión");
    AddServerRow(2, FSession, "Otra empresa");
    Show();

    QCOMPARE(Texts("QryErroresTEX_EROR"), QStringList({"1234:  Clave duplicada", "3:  Sin contrato", "ABC:  Concepto errado"}));
    QCOMPARE(Texts("Memo7"), QStringList({"Servidor uno", "Servidor dos"}));

    const QString pdf = ExportShown("filas.pdf");
    const QString text = PdfTools::PageTexts(pdf).join('\f');
    int at = 0;
    for (const QString expected : {"Clave duplicada", "Sin contrato", "Concepto errado", "Servidor uno", "Servidor dos"}) {
        // The search starts where the previous text was found, so the loop proves the order as
        // well as the presence: first the list, then the server's rows.
        const int found = int(text.indexOf(expected, at));
        QVERIFY2(found >= 0, qPrintable(expected));
        at = found;
    }

    // Rows 1 and 3 of the list and row 1 of the server's, beside their text near the band's right end.
    const QImage page = PdfTools::RenderPage(pdf, 1);
    const QColor grey(233, 233, 233), white(Qt::white);
    // Top margin of 10 mm plus 25 mm of page header.
    const double firstRow = 10 + 25;
    // The shading starts over with the second band: list rows 1 to 3 are grey, white, grey, and
    // the first server row is grey again instead of white.
    const QList<QColor> expected{grey, white, grey, grey, white};
    // Rows are 5 mm high and sampled at mid-height: the first at 35 + 2.5 = 37.5 mm, the fifth at
    // 57.5. The check after the loop, at 62.5, finds bare paper.
    for (int row = 0; row < expected.size(); ++row)
        QCOMPARE(PdfTools::PixelAtMm(page, 200, firstRow + 5 * row + 2.5), expected[row]);
    QCOMPARE(PdfTools::PixelAtMm(page, 200, firstRow + 5 * 5 + 2.5), white);
    const QColor logo = PdfTools::PixelAtMm(page, 10 + 20, 10 + 12.5);   // the company's logo, compressed
    // Compression may shift the colour a little, so nearly pure red is accepted.
    QVERIFY2(logo.red() > 240 && logo.green() < 16 && logo.blue() < 16, qPrintable(logo.name()));
}

void TestRptErrores::codePrintsBold() {
    FLib->GrabarLogCli(1234, "Mensaje con < y & signos");
    Show();
    // The code and its colon form a bold run, and the two blanks belong to the plain text. The <
    // and & must come through as characters, not be taken for markup.
    const QList<TTextRun> runs{{"1234:", true}, {"  Mensaje con < y & signos", false}};
    QCOMPARE(Printed("QryErroresTEX_EROR").first().Memo->Runs(), runs);
    const QString pdf = ExportShown("negrilla.pdf");
    QVERIFY(PdfTools::PageTexts(pdf).first().contains(QRegularExpression(R"(1234:\s+Mensaje con < y & signos)")));
    const QStringList pieces = PdfTools::XmlTextLines(pdf).filter("Mensaje con");
    // Code and message must form one line of text in the PDF; the XML listing escapes the signs,
    // hence &lt; and &amp; below.
    QCOMPARE(pieces.size(), 1);
    QCOMPARE(pieces.first(), QStringLiteral("<b>1234:</b>  Mensaje con &lt; y &amp; signos"));
}

void TestRptErrores::longServerTextSplitsAcrossPages() {
    // Forty rows of 5 mm take 200 mm after the header, so the list ends at 235 mm and the
    // thirty-line server text that follows cannot fit on the rest of the page.
    for (const QString &line : Numbered(40, "Error de la lista %1"))
        FLib->GrabarLogCli(Null(), line);
    AddServerRow(Empresa, FSession, Numbered(30, "Detalle del servidor %1").join("\r\n"));
    Show();

    QCOMPARE(FPages.size(), 2);
    QCOMPARE(Texts("Memo7").size(), 2);   // one row, printed on both pages
    const QStringList pages = PdfTools::PageTexts(ExportShown("largo.pdf"));
    QCOMPARE(pages.size(), 2);
    // The line break after the 1 keeps "servidor 10" to "servidor 19" from matching.
    QVERIFY(pages[0].contains("Error de la lista 40") && pages[0].contains("Detalle del servidor 1\n"));
    QVERIFY(pages[1].contains("Página: 2") && pages[1].contains("Detalle del servidor 30"));
    // One match per line over both pages shows that the split neither loses nor repeats a line; \b
    // keeps 1 from matching 10.
    for (int i = 1; i <= 30; ++i) {
        const QRegularExpression line(QStringLiteral("Detalle del servidor %1\\b").arg(i));
        QCOMPARE(pages.join('\n').count(line), 1);
    }
}

void TestRptErrores::title_data() {
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "" << "Reporte Errores";
    // Blanks alone count as no title, yet the next row keeps its leading blank: the title is
    // tested for content but printed untrimmed.
    QTest::newRow("blanks") << "   " << "Reporte Errores";
    QTest::newRow("set by a caller") << " Errores de novedades" << " Errores de novedades";
}

void TestRptErrores::title() {
    QFETCH(QString, titulo);
    QFETCH(QString, expected);
    // Title and definition are read when the report is generated, so they are set before Show().
    FLib->gStTituloRpt = titulo;
    FLib->gStRptDefinicion = "Definición";
    Show();
    QCOMPARE(Text("Memo2"), expected);
    QCOMPARE(Text("Memo1"), QStringLiteral("Definición"));
}

void TestRptErrores::footer_data() {
    QTest::addColumn<QString>("codUsua");
    QTest::addColumn<QString>("codProg");
    // Without a log the codes are empty and the footer still prints its labels, each with its
    // trailing blank.
    QTest::newRow("no log started") << "" << "";
    QTest::newRow("log started") << "ADMIN" << "ZNmQorva";
}

void TestRptErrores::footer() {
    QFETCH(QString, codUsua);
    QFETCH(QString, codProg);
    FLib->gStCodUsua = codUsua;
    FLib->gStCodProg = codProg;
    Show();
    QCOMPARE(Text("Memo3"), "Zorbix: " + codProg);
    QCOMPARE(Text("Memo4"), "Usuario: " + codUsua);
}

void TestRptErrores::clienteChangesNothing() {
    FLib->GrabarLogCli(7, "Una línea");
    AddServerRow(Empresa, FSession, "Del servidor");
    // Prints with the given flag and lists name and text of the objects on the first page in print
    // order, so a moved, missing or changed object would show as a difference.
    const auto printed = [this](bool cliente) {
        Show(cliente);
        QStringList texts;
        for (const TPreparedObject &object : FPages.first().Objects)
            if (object.Name != "SysMemo2" && object.Name != "SysMemo3")   // the date and time it was made
                texts << object.Name + "=" + object.Text();
        return texts;
    };
    QCOMPARE(printed(true), printed(false));
}

void TestRptErrores::nextReportReopensTheLog() {
    FLib->GrabarLogCli(1, "Lista");
    AddServerRow(Empresa, FSession, "Primera sesión");
    AddServerRow(Empresa, FSession + 1, "Segunda sesión");
    Show();
    QCOMPARE(Texts("Memo7"), QStringList{"Primera sesión"});
    // The log query is left open after a report, so the next one has to reopen it to read another
    // session's rows.
    QVERIFY(FLib->QryGnDloge->Active());
    QCOMPARE(FLib->QryGnDloge->RecordCount(), 1);
    QCOMPARE(FLib->CdsRptErrores->RecordCount(), 1);
    QCOMPARE(FLib->frxDtsGnEmpre->DataSet(), static_cast<TDataSet *>(FQryGnEmpre));

    // Moves to the session of the second row added above. The list belongs to the library object,
    // not to a session, and therefore prints again unchanged.
    ++FSession;
    Show();
    QCOMPARE(FShown, 2);
    QCOMPARE(Texts("Memo7"), QStringList{"Segunda sesión"});
    QCOMPARE(Texts("QryErroresTEX_EROR"), QStringList{"1:  Lista"});
}

void TestRptErrores::unreachableServerShowsNoReport() {
    // The session's server moves to a database that cannot be opened, as when the server is lost.
    QDir(FHome.path()).mkpath("Version");
    QFile ini(QDir(FHome.path()).filePath("Version/Conexiones.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[PERDIDO]\nDriver=SQLite\nFile=no/existe/zorbix.db\n");
    ini.close();
    SetSessionLogin("PERDIDO", "PRUEBA", QString());
    // Runs on every way out, a failed check included, so later tests get the usual server back.
    const auto restore = qScopeGuard([] { SetSessionLogin(QString(), QString(), QString()); });

    FLib->GrabarLogCli(1, "Lista");
    QVERIFY_THROWS_EXCEPTION(Exception, Show());
    // The error came before the dialog: the hook was not called.
    QCOMPARE(FShown, 0);
    // Both bindings were already made when the log failed to open, and the query is left closed.
    QCOMPARE(FLib->frxDtsGnEmpre->DataSet(), static_cast<TDataSet *>(FQryGnEmpre));
    QCOMPARE(FLib->QryGnDloge->RemoteServer(), static_cast<TCustomRemoteServer *>(FConnection));
    QVERIFY(!FLib->QryGnDloge->Active());
}

void TestRptErrores::sixtyLinesArtefact() {
    // Codes run from 1001 to 1060, which the checks on the first and last page rely on.
    for (int i = 1; i <= 60; ++i)
        FLib->GrabarLogCli(1000.0 + i, QStringLiteral("El empleado %1 no tiene contrato activo").arg(1000 + i));
    AddServerRow(Empresa, FSession, "Error del servidor: conexión reiniciada");
    Show();
    // Sixty rows of 5 mm need 300 mm, more than the 259.4 mm print area of a page.
    QVERIFY(FPages.size() >= 2);

    // Written below the build folder rather than into FOut, which is deleted with the test object,
    // so the PDF can be opened after the run.
    const QString dir = qEnvironmentVariable("ZORBIX_BUILD") + "/artifacts";
    QVERIFY(QDir().mkpath(dir));
    const QString pdf = dir + "/RptErrores_60_lineas.pdf";
    FLib->RptErrores->ExportPdf(pdf);
    QCOMPARE(PdfTools::PageCount(pdf), FPages.size());
    const QStringList pages = PdfTools::PageTexts(pdf);
    QVERIFY(pages[0].contains("1001:") && pages.last().contains("1060:"));
    QVERIFY(pages.last().contains("Error del servidor: conexión reiniciada"));
    // Header and footer have to repeat on every page, each with its own page number.
    for (int p = 0; p < pages.size(); ++p) {
        QVERIFY(pages[p].contains(QStringLiteral("Página: %1").arg(p + 1)));
        QVERIFY(pages[p].contains(NombreEmpresa) && pages[p].contains("Usuario:"));
    }
}

// A full GUI application, unlike the numbering tests, because the report goes through a dialog.
QTEST_MAIN(TestRptErrores)
#include "tst_rpt_errores.moc"
