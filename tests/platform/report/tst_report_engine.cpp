// The report engine: template, expressions, page layout, preview and PDF, on in-memory data sets.
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>
#include "PdfTools.h"
#include "platform/db/DBClient.h"
#include "platform/report/Report.h"
#include "platform/report/ReportExpression.h"
#include "platform/rtl/FormReader.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

namespace {

// A page header with the page number and a title, one data band over "Lines", a page footer.
QString BaseTemplateFile() {
    // The project root comes from ZORBIX_TEST_SOURCE. Unset, it yields an empty string, the path
    // then starts at /tests, and BaseJson() stops the run if no file is there.
    return qEnvironmentVariable("ZORBIX_TEST_SOURCE") + "/tests/platform/report/engine_template.json";
}

// Parses the file anew on each call, so a test can alter its object without touching another
// test's. A file that cannot be opened ends the whole run, while malformed JSON gives an empty
// object here.
QJsonObject BaseJson() {
    QFile file(BaseTemplateFile());
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// One report over a one-column data set, ready for PrepareReport(). Owner is declared first
// because the initialisers below take its address. The value handler captures this, so the fixture
// must stay where it was built for as long as the report can call it.
struct TReportFixture {
    QObject Owner;
    TClientDataSet *Rows = new TClientDataSet(&Owner);
    TfrxDBDataset *Lines = new TfrxDBDataset(&Owner);
    TfrxReport *Report = new TfrxReport(&Owner);
    QString Company = QStringLiteral("Empresa de prueba");

    // Each text becomes one posted row. The field has to be defined before CreateDataSet(), and
    // the name "Lines" has to match the data set that the template's band asks for.
    explicit TReportFixture(const QStringList &texts, const QJsonObject &description = BaseJson()) {
        Rows->AddFieldDef("TXT", ftMemo);
        Rows->CreateDataSet();
        for (const QString &text : texts) {
            Rows->Append();
            Rows->FieldByName("TXT")->setAsString(text);
            Rows->Post();
        }
        Lines->setUserName("Lines");
        Lines->setDataSet(Rows);
        Report->setTemplate(ReadReportTemplate(description));
        // Answers for Company alone and leaves value untouched otherwise, which lets a variable's
        // stored value stand. Company is read at the time of the call, so a test may still change
        // it between construction and PrepareReport().
        Report->OnGetValue = [this](const QString &name, QVariant &value) {
            if (name == "Company")
                value = Company;
        };
    }

    // Gathers copies in page order. A row cut by a page break counts once for each page it
    // touches, so the list can be longer than the data set.
    QList<TPreparedObject> Objects(const QString &name) const {
        QList<TPreparedObject> found;
        for (const TPreparedPage &page : Report->PreparedPages())
            for (const TPreparedObject &object : page.Objects)
                if (object.Name == name)
                    found << object;
        return found;
    }

    // Pages count from 0 here, unlike the printed page number. The first object of that name wins,
    // which for "Line" is the first one listed on the page. The result refers to the report's own
    // pages, so don't keep it across another PrepareReport().
    const TPreparedObject &Find(int page, const QString &name) const {
        for (const TPreparedObject &object : Report->PreparedPages().at(page).Objects)
            if (object.Name == name)
                return object;
        // There is no object to refer to, so a missing name ends the whole run instead of failing
        // one test.
        qFatal("object %s not on page %d", qPrintable(name), page);
    }
};

// Numbers start at 1, as the report's line count does: Numbered(40, "Fila %1") runs from "Fila 1"
// to "Fila 40".
QStringList Numbered(int count, const QString &pattern = QStringLiteral("Línea %1")) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << pattern.arg(i);
    return lines;
}

}   // namespace

// Qt Test runs the private slots in the order declared. A slot with a _data partner runs once for
// each row of that table, and cleanup() follows every run.
class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void conditions_data();
    void conditions();
    void boldRuns_data();
    void boldRuns();
    void expandText_data();
    void expandText();
    void templateErrors_data();
    void templateErrors();
    void variables_data();
    void variables();
    void pagination();
    void splitRow();
    void headerGrowth();
    void preview();
    void pdfOutput();
    void description();

private:
    // Lives as long as the test object, so the directory named in ZORBIX_HOME exists through all
    // the tests and is removed with the object.
    QTemporaryDir FHome;
};

// Runs once before the tests. If the temporary directory could not be made, the failed check keeps
// Qt Test from running them at all.
void TestReportEngine::initTestCase() {
    QVERIFY(FHome.isValid());
    qputenv("ZORBIX_HOME", FHome.path().toUtf8());
}

// Runs even when a check has left a test early. The hook set by preview() refers to that slot's
// local variables, so it must not outlive the slot.
void TestReportEngine::cleanup() {
    Application().setModalHook(nullptr);
}

void TestReportEngine::conditions_data() {
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("expected");
    QTest::newRow("odd row shaded") << "(<LINE> MOD 2)<>0" << 1 << true;
    // 2 MOD 2 is 0, and 0<>0 is false, so the row stays plain.
    QTest::newRow("even row plain") << "(<LINE> MOD 2)<>0" << 2 << false;
    QTest::newRow("third row shaded") << "(<LINE> MOD 2)<>0" << 3 << true;
    // NOT takes only the bracketed part: 4 mod 3 is 1, so "= 0" is false and its negation true,
    // and 4 >= 2 holds as well.
    QTest::newRow("keywords any case") << "not (<line> mod 3 = 0) and <LINE> >= 2" << 4 << true;
    // Multiplication goes first: 1 + 6 = 7. Working from left to right would give 9. The line
    // number is not used.
    QTest::newRow("precedence") << "1 + 2 * 3 = 7" << 0 << true;
    QTest::newRow("or") << "<LINE> < 2 OR <LINE> > 5" << 6 << true;
    QTest::newRow("texts") << "'a' <> 'b'" << 0 << true;
}

void TestReportEngine::conditions() {
    QFETCH(QString, condition);
    QFETCH(int, line);
    QFETCH(bool, expected);
    // The resolver gets the name without its angle brackets and in the case it was written, hence
    // the two spellings. Another name yields an invalid QVariant.
    const TRptResolver resolve = [line](const QString &name) { return name == "LINE" || name == "line" ? QVariant(line) : QVariant(); };
    QCOMPARE(EvaluateCondition(condition, resolve), expected);
    // A stray closing bracket spoils each condition in turn. It must raise, so the evaluator has
    // to reach the end of the text and may not stop after the first complete expression.
    QVERIFY_THROWS_EXCEPTION(Exception, EvaluateCondition(condition + " )", resolve));
}

void TestReportEngine::boldRuns_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("runs");   // bold runs start with "*"
    // The two blanks after the closing tag belong to the plain run and must survive.
    QTest::newRow("code bold, message plain") << "<b>1234:</b>  Clave duplicada" << QStringList{"*1234:", "  Clave duplicada"};
    QTest::newRow("other signs stand") << "a < b & <i>c</i>" << QStringList{"a < b & <i>c</i>"};
    // Tags are read in either case, and a missing closing tag makes everything after the opening
    // one bold.
    QTest::newRow("unclosed bold runs to the end") << "x <B>y" << QStringList{"x ", "*y"};
    QTest::newRow("empty code") << "<b>:</b>  m" << QStringList{"*:", "  m"};
}

void TestReportEngine::boldRuns() {
    QFETCH(QString, text);
    QFETCH(QStringList, runs);
    QStringList actual;
    // The star puts the flag into the text, so a single list comparison checks the wording, the
    // weight and the number of runs.
    for (const TTextRun &run : ParseBoldRuns(text))
        actual << (run.Bold ? "*" : "") + run.Text;
    QCOMPARE(actual, runs);
}

void TestReportEngine::expandText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("names replaced") << "NIT: [DS.\"NIT\"] [X]" << "NIT: 900.1 valor";
    // A closing bracket inside the quotes belongs to the field name. Ending the expression there
    // would leave B"] behind the value.
    QTest::newRow("bracket in a field name") << "[DS.\"A]B\"]" << "900.1";
    // Without a closing bracket there is no expression, and the text is copied as it stands.
    QTest::newRow("open bracket stays") << "a [b" << "a [b";
    QTest::newRow("no expressions") << "plain" << "plain";
}

void TestReportEngine::expandText() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const TRptResolver resolve = [](const QString &name) {
        // The name arrives with its quotes, as in DS."NIT", so the prefix is enough to tell a
        // field from a plain variable.
        return name.startsWith("DS.") ? QVariant("900.1") : QVariant("valor");
    };
    QCOMPARE(ExpandMemoText(text, resolve), expected);
}

void TestReportEngine::templateErrors_data() {
    QTest::addColumn<QString>("path");   // "Bands/<i>/<key>" or "<key>"
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("misspelt key") << "Pages" << QJsonValue(1);
    // Band 1 is the data band. The key is present but empty, which must be refused too.
    QTest::newRow("data band without data set") << "Bands/1/DataSet" << QJsonValue(QString());
    QTest::newRow("unknown kind") << "Bands/1/Kind" << QJsonValue("Detail");
    // A number written as text is refused, not converted.
    QTest::newRow("height not a number") << "Bands/1/Height" << QJsonValue("5");
}

// Changes one value of a template that other tests load without error, so an exception can be put
// down to that value.
void TestReportEngine::templateErrors() {
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);
    QJsonObject description = BaseJson();
    const QStringList parts = path.split('/');
    if (parts.size() == 1) {
        description.insert(path, value);
    } else {
        // Qt's JSON getters return copies, so the changed band has to go back into the array and
        // the array into the object. "Bands/1/Kind" splits into "Bands", "1" and "Kind": band 1
        // gets a new Kind.
        QJsonArray bands = description.value("Bands").toArray();
        QJsonObject band = bands[parts[1].toInt()].toObject();
        band.insert(parts[2], value);
        bands[parts[1].toInt()] = band;
        description.insert("Bands", bands);
    }
    QVERIFY_THROWS_EXCEPTION(Exception, ReadReportTemplate(description));
}

void TestReportEngine::variables_data() {
    QTest::addColumn<QString>("titleText");
    QTest::addColumn<bool>("handlerSetsTitle");
    QTest::addColumn<QString>("expected");
    QTest::newRow("template value stands") << "[Title]" << false << "Stored title";
    QTest::newRow("handler changes it") << "[Title]" << true << "From handler";
    QTest::newRow("declared without value prints empty") << "<[Usuario]>" << false << "<>";
    // DATE is only a marker here: the printed text depends on the clock, and variables() checks it
    // in its own branch.
    QTest::newRow("date and time") << "[DATE] [TIME]" << false << "DATE";
}

void TestReportEngine::variables() {
    QFETCH(QString, titleText);
    QFETCH(bool, handlerSetsTitle);
    QFETCH(QString, expected);
    QJsonObject description = BaseJson();
    QJsonArray bands = description.value("Bands").toArray();
    QJsonObject header = bands[0].toObject();
    QJsonArray objects = header.value("Objects").toArray();
    // Object 1 of the header band is the memo that is later found as TitleMemo. Each level is a
    // copy and is written back from the inside out.
    QJsonObject title = objects[1].toObject();
    title.insert("Text", titleText);
    objects[1] = title;
    header.insert("Objects", objects);
    bands[0] = header;
    description.insert("Bands", bands);

    // No rows are given: the page header must be printed even for an empty data set.
    TReportFixture fixture({}, description);
    // Replaces the fixture's handler. It writes to Title only in the case that asks for it, so the
    // other cases show what the template itself supplies.
    fixture.Report->OnGetValue = [&](const QString &name, QVariant &value) {
        if (name == "Company" || (handlerSetsTitle && name == "Title"))
            value = QStringLiteral("From handler");
    };
    // Midnight may pass while the report is prepared, so the date before and the date after are
    // both accepted below.
    const QString before = DateToStr(Now());
    fixture.Report->PrepareReport();
    const QString printed = fixture.Find(0, "TitleMemo").Text();
    if (expected == "DATE") {
        const QString date = printed.section(' ', 0, 0);
        QVERIFY2(date == before || date == DateToStr(Now()), qPrintable(printed));
        // Everything after the first blank is the time, including a possible day-half mark. Text
        // that is no time makes StrToTime() raise, which fails the case.
        QVERIFY(StrToTime(printed.section(' ', 1)) >= 0);
    } else {
        QCOMPARE(printed, expected);
    }
}

void TestReportEngine::pagination() {
    TReportFixture fixture(Numbered(120));
    fixture.Report->PrepareReport();
    const QList<TPreparedPage> &pages = fixture.Report->PreparedPages();
    // Three pages or more guarantee a middle one, with a page break both before and after it.
    QVERIFY(pages.size() >= 3);

    int line = 0;
    for (int p = 0; p < pages.size(); ++p) {
        QCOMPARE(fixture.Find(p, "PageMemo").Text(), QStringLiteral("Página: %1").arg(p + 1));
        const TPreparedObject &footer = fixture.Find(p, "FooterMemo");
        QCOMPARE(footer.Text(), QStringLiteral("Pie: "));
        // Lengths are in millimetres: letter paper is 11 inches, or 279.4, high, and the footer
        // ends 10 above its lower edge, at 269.4.
        QCOMPARE(footer.Bounds.bottom(), 279.4 - 10);
        for (const TPreparedObject &object : pages[p].Objects) {
            if (object.Name != "Line")
                continue;
            // Runs on across the pages, so a row lost, repeated or out of order at a page break
            // shifts the texts that follow and fails the next comparison.
            ++line;
            QCOMPARE(object.Text(), QStringLiteral("Línea %1").arg(line));
            QCOMPARE(object.Fill.isValid(), line % 2 == 1);   // counted through the band, not per page
            QVERIFY(object.Bounds.top() >= fixture.Find(p, "Company").Bounds.bottom());
            QCOMPARE(object.Clip, object.Bounds);                 // one-line rows are never cut
            // The small allowance absorbs the rounding that builds up when row heights are added.
            QVERIFY(object.Bounds.bottom() <= footer.Bounds.top() + 1e-6);
        }
    }
    QCOMPARE(line, 120);

    // A new preparation starts again from the first row and page.
    fixture.Report->PrepareReport();
    QCOMPARE(fixture.Report->PreparedPages().size(), pages.size());
    // Pages added to those of the first run would give 240.
    QCOMPARE(fixture.Objects("Line").size(), 120);
}

// Forty one-line rows fill much of page one, row 41 has forty lines and cannot fit in what is
// left, and "Final" shows that the band goes on after the cut.
void TestReportEngine::splitRow() {
    QStringList rows = Numbered(40, "Fila %1");
    rows << Numbered(40, "Renglón largo %1").join('\n') << "Final";
    TReportFixture fixture(rows);
    fixture.Report->PrepareReport();

    // Index 40 is row 41, provided that each earlier row gave exactly one object. The two entries
    // are its parts on the first and second page.
    const QList<TPreparedObject> parts = fixture.Objects("Line").mid(40, 2);
    QCOMPARE(parts.size(), 2);
    // Both parts carry the whole text. What each page shows of it is decided by Clip, not by
    // dividing the string.
    QCOMPARE(parts[0].Text(), parts[1].Text());
    QVERIFY(parts[0].Clip.height() < parts[0].Bounds.height());        // cut on the first page
    QCOMPARE(parts[1].Clip.top(), fixture.Find(1, "Company").Bounds.bottom());   // goes on below the next header
    QVERIFY(parts[0].Fill.isValid() && parts[1].Fill.isValid());          // row 41 is shaded on both pages

    QTemporaryDir dir;
    const QString pdf = dir.filePath("split.pdf");
    fixture.Report->ExportPdf(pdf);
    const QStringList pages = PdfTools::PageTexts(pdf);
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages[0].contains("Fila 40"));
    // The layout mode of pdftotext may pad a line with blanks, so either ending is accepted. Both
    // forms keep "largo 1" from matching "largo 10".
    QVERIFY(pages[0].contains("Renglón largo 1\n") || pages[0].contains("Renglón largo 1 "));
    QVERIFY(!pages[1].contains("Renglón largo 1\n"));
    QVERIFY(pages[1].contains("Renglón largo 40"));
    QVERIFY(pages[1].contains("Final"));
    // Every line printed once: none lost or repeated at the cut.
    for (int i = 1; i <= 40; ++i) {
        const QRegularExpression line(QStringLiteral("Renglón largo %1\\b").arg(i));
        QCOMPARE(pages.join('\n').count(line), 1);
    }
}

void TestReportEngine::headerGrowth() {
    TReportFixture fixture({"x"});
    // Set after construction, which works because the handler reads the member only when the
    // report asks. Eight repeats are too wide for one line.
    fixture.Company = QString("Nombre de empresa muy largo ").repeated(8).trimmed();
    fixture.Report->PrepareReport();
    const TPreparedObject &company = fixture.Find(0, "Company");
    const TPreparedObject &title = fixture.Find(0, "TitleMemo");
    const TPreparedObject &line = fixture.Find(0, "Line");
    QVERIFY(company.Memo->Height() > 5);                         // wrapped over several lines
    // The last term is two dots at 96 per inch, about 0.53 mm, which the object's height has
    // beyond that of its wrapped text.
    QCOMPARE(title.Bounds.top(), 10 + 3 + company.Memo->Height() + 2 * 25.4 / 96);   // moved below it
    QCOMPARE(fixture.Find(0, "PageMemo").Bounds.top(), 10 + 8.0);   // not under it: stays
    // The first row starts where the header band ends, so equal values show both that the band
    // grew and that the company name was stretched to its lower edge.
    QCOMPARE(company.Bounds.bottom(), line.Bounds.top());        // grows to the grown band's bottom
    QVERIFY(line.Bounds.top() > 10 + 20);
}

// ShowReport() is called without PrepareReport(), so the pages compared at the end must come from
// ShowReport() itself.
void TestReportEngine::preview() {
    TReportFixture fixture(Numbered(120));
    int previewPages = 0;
    double zoom = 0;
    Application().setModalHook([&](QDialog *dialog) {
        auto *view = dialog->findChild<QPrintPreviewWidget *>();
        // With another dialog, or one without a preview widget, the hook leaves at once. Both
        // results then keep their zeros and the comparisons below fail.
        if (!qobject_cast<QPrintPreviewDialog *>(dialog) || !view)
            return int(mrCancel);
        dialog->show();   // as exec() would: the dialog paints its pages when it first shows
        // Delivers the pending show and paint events. The page count is read only after that.
        QApplication::processEvents();
        previewPages = view->pageCount();
        zoom = view->zoomFactor();
        dialog->reject();
        return int(mrCancel);
    });
    fixture.Report->ShowReport();
    QCOMPARE(previewPages, fixture.Report->PreparedPages().size());
    QCOMPARE(zoom, 1.0);
}

void TestReportEngine::pdfOutput() {
    TReportFixture fixture({"<b>1234:</b>  Clave duplicada", "<b>77:</b>  a < b & c", "Tercera"});
    fixture.Report->PrepareReport();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    fixture.Report->ExportPdf(pdf);

    // pdfinfo adds the paper's name in brackets when it knows the size.
    QVERIFY(PdfTools::PageSize(pdf).contains("(letter)"));
    const QStringList text = PdfTools::PageTexts(pdf);
    QCOMPARE(text.size(), 1);
    // The width of the gap in pdftotext's output depends on its layout, so any run of blanks
    // passes. The exact two blanks are checked in the XML output below.
    QVERIFY(text[0].contains(QRegularExpression(R"(1234:\s+Clave duplicada)")));
    QVERIFY(text[0].contains(QRegularExpression(R"(77:\s+a < b & c)")));
    QVERIFY(text[0].indexOf("1234:") < text[0].indexOf("77:"));
    QVERIFY(text[0].indexOf("77:") < text[0].indexOf("Tercera"));

    const QStringList pieces = PdfTools::XmlTextLines(pdf);
    // Comparing the whole filtered list also proves that there is just one such piece: the bold
    // code and the plain message share a line with both blanks kept.
    QCOMPARE(pieces.filter("Clave duplicada"), QStringList{"<b>1234:</b>  Clave duplicada"});
    // Bold type from the rows above must not carry over.
    QCOMPARE(pieces.filter("Tercera"), QStringList{"Tercera"});

    // Rows 1 and 3 shaded, row 2 not; beside the text, near the band's right end.
    const QImage page = PdfTools::RenderPage(pdf, 1);
    // Taken from the prepared layout in millimetres, so the samples follow the header's height.
    // PixelAtMm() converts them: 200 mm across is dot 566.
    const double rowTop = fixture.Find(0, "Line").Bounds.top();
    QCOMPARE(PdfTools::PixelAtMm(page, 200, rowTop + 2.5), QColor(233, 233, 233));
    QCOMPARE(PdfTools::PixelAtMm(page, 200, rowTop + 7.5), QColor(Qt::white));
    QCOMPARE(PdfTools::PixelAtMm(page, 200, rowTop + 12.5), QColor(233, 233, 233));
    // A fourth step down lies below the last row, where the shading must have ended.
    QCOMPARE(PdfTools::PixelAtMm(page, 200, rowTop + 17.5), QColor(Qt::white));

    // The parent directory does not exist, and the failure must reach the caller as an exception.
    QVERIFY_THROWS_EXCEPTION(Exception, fixture.Report->ExportPdf(dir.filePath("missing/dir/report.pdf")));
}

// A data module's description creates the report and its data sets and binds the owner's handler.
class TReportOwner : public QObject {
    Q_OBJECT
public:
    TClientDataSet *Rows = new TClientDataSet(this);
    QStringList Asked;
    // Q_INVOKABLE makes the method known to Qt's meta-object system, so it can be bound by the
    // name in the description. Value is a reference, through which the answer gets back to the
    // report.
    Q_INVOKABLE void ReportGetValue(const QString &VarName, QVariant &Value) {
        Asked << VarName;
        if (VarName == "Company")
            Value = QStringLiteral("Compañía");
    }
};

void TestReportEngine::description() {
    const QString templateFile = BaseTemplateFile();
    TReportOwner owner;
    // The description refers to the data set by this object name, so it has to be set before the
    // description is read.
    owner.Rows->setObjectName("Rows");
    owner.Rows->AddFieldDef("TXT", ftMemo);
    owner.Rows->CreateDataSet();
    const QJsonObject description{
        {"name", "Module"},
        {"components", QJsonArray{
            QJsonObject{{"class", "TfrxReport"}, {"name", "Rpt"}, {"Template", templateFile}, {"OnGetValue", "ReportGetValue"}},
            QJsonObject{{"class", "TfrxDBDataset"}, {"name", "frxLines"}, {"UserName", "Lines"}, {"DataSet", "Rows"},
                        {"Fields", QJsonArray{"TXT"}}}}}};
    ReadComponentDescription(&owner, description);

    auto *report = Component<TfrxReport>(&owner, "Rpt");
    QVERIFY(report);
    QCOMPARE(report->FindDataSet("Lines")->DataSet(), owner.Rows);
    report->PrepareReport();
    // The first object on the page is the company name, so its text proves that the bound handler
    // was called and its answer printed.
    QCOMPARE(report->PreparedPages().first().Objects.first().Text(), QStringLiteral("Compañía"));
    // The handler is asked for these names too, although it leaves their values alone.
    QVERIFY(owner.Asked.contains("Title") && owner.Asked.contains("Usuario"));

    QJsonObject wrongHandler = description;
    QJsonArray components = wrongHandler.value("components").toArray();
    QJsonObject rpt = components[0].toObject();
    rpt.insert("OnGetValue", "NoSuchHandler");
    components[0] = rpt;
    wrongHandler.insert("components", components);
    // A second owner keeps the components made above out of this attempt.
    TReportOwner other;
    try {
        ReadComponentDescription(&other, wrongHandler);
        QFAIL("an unknown handler was accepted");
    } catch (const Exception &e) {
        // Looking for the handler's name tells this error from any other the reader might raise.
        QVERIFY2(e.Message().contains("NoSuchHandler"), qPrintable(e.Message()));
    }
}

// Creates the application object that the preview dialog needs.
QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
