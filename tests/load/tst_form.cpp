// The load form: its stored layout, key filters, concept name, date button, file dialog, the
// validation of Accept and the concept lookup, on the demo database of the embedded server.
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include "LoadFixture.h"
#include "load/DNmQorva.h"
#include "load/UNmQorva.h"
#include "platform/db/DBClient.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "suite/components/TZNotas.h"
#include "suite/components/TZPField.h"
#include "suite/components/TZXDBQbe.h"
#include "suite/components/TZxFecha.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VDCOMConnection.h"
#include "suite/framework/Ugnproce.h"
#include "support/UGnLibre.h"
#include "windows/DLLUFORM.h"

// Drives the load form as a user would, with keys, clicks, pasted text and dialogs, and checks the
// visible fields, the stored values and the messages. The fixture fx opens a fresh form before
// each test for company 1 and closes it afterwards; reported errors gather in fx->Errores and
// other messages in fx->Mensajes. Where the form would run a modal dialog, fx->Modal is called
// with it, acts on it and returns the modal result. Tests of Accept fill the form with
// fx->Preparar and start it with fx->Aceptar.
class TestLoadForm : public QObject {
    Q_OBJECT
private:
    TLoadFixture *fx = nullptr;
    // Asks the fixture on every call because conceptLookup closes the form and opens another; a
    // pointer kept across that would refer to the old one.
    TFrmNmQorva *form() const { return fx->Forma(); }
    // Makes a file holding the single byte "x" and returns its full path. It is enough to pass the
    // checks on existence and extension, but it is no workbook, so a run that starts on it stops
    // at the Excel connection.
    QString archivo(const QString &name) {
        const QString path = fx->Ruta(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return path;
    }
    // Sends one click per character with Key_unknown, so the widget has only the text of the event
    // to go by.
    void typeInto(QWidget *w, const QString &text) {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

private slots:
    void initTestCase() {
        // Fixes day, month, year order with slashes before any form exists; the dates expected
        // below, such as "05/03/2024", depend on it.
        FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");
        FormatSettings().DateSeparator = u'/';
        fx = new TLoadFixture;
    }
    void cleanupTestCase() { delete fx; }
    void init() {
        fx->Errores.clear();
        fx->Mensajes.clear();
        // Drops the callback of the previous test, whose lambda may refer to locals that no longer
        // exist.
        fx->Modal = nullptr;
        fx->Abrir(1);
        form()->show();
        form()->activateWindow();
        // Focus and key tests need the window to be active, as QApplication::focusWidget() reports
        // only a widget that really has keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(form()));
    }
    void cleanup() { fx->Cerrar(); }

    // Positions are relative to the parent widget, so the parent is checked along with the
    // geometry for the controls that sit in a group or panel.
    void layoutAsStored() {
        TFrmNmQorva *f = form();
        QCOMPARE(f->windowTitle(), QStringLiteral("GESTIÓN Y ADMÓN. DE REC. HUMANOS - Nómina - Cargue de Novedades y Servicios"));
        QCOMPARE(f->objectName(), QStringLiteral("FrmNmQorva"));
        QCOMPARE(f->height(), 406);
        QCOMPARE(f->PnlFrmPrncpal->height(), 343);
        QCOMPARE(f->Panel2->height(), 341);
        QCOMPARE(f->ScBFrm->height(), 307);
        QCOMPARE(f->PnlOkCancel->pos(), QPoint(111, 223));
        QCOMPARE(f->Panel3->y(), 288);
        QCOMPARE(f->PnlStatus->y(), 313);
        QCOMPARE(f->ZXDBQbe1->Tag(), 1);
        QCOMPARE(f->ZXDBQbe1->x(), 395);
        // Present and tagged but not shown, like the data-bound concept edit below.
        QVERIFY(f->ZXDBQbe1->isHidden());
        QCOMPARE(f->BitBtnAcepta->geometry().topLeft(), QPoint(30, 8));
        QCOMPARE(f->BitBtnAcepta->height(), 30);
        QCOMPARE(f->ImgZorbix->size(), QSize(181, 57));
        QCOMPARE(f->BitBtnError->parentWidget(), f->PnlOkCancel);
        QCOMPARE(f->BitBtnError->geometry(), QRect(132, 8, 75, 30));
        QCOMPARE(f->BitBtnError->text(), QStringLiteral("&Errores"));
        QCOMPARE(f->GroupBox1->parentWidget(), f->ScBFrmContents);
        QCOMPARE(f->GroupBox1->geometry(), QRect(55, 8, 521, 129));
        QCOMPARE(f->GroupBox1->title(), QStringLiteral(" Parámetros "));
        QCOMPARE(f->GroupBox2->parentWidget(), f->ScBFrmContents);
        QCOMPARE(f->GroupBox2->geometry(), QRect(56, 144, 521, 65));
        QCOMPARE(f->GroupBox2->title(), QStringLiteral(" Archivo Novedades "));
        QCOMPARE(f->EdtCodConc->geometry(), QRect(24, 32, 65, 22));
        // The name starts at 88 while the code edit ends at 24 + 65 = 89, so the two overlap by
        // one pixel; the name ends at 361 and the lookup button begins at 362.
        QCOMPARE(f->EdtNomConc->geometry(), QRect(88, 32, 273, 22));
        QVERIFY(f->EdtNomConc->isReadOnly());
        QCOMPARE(f->EdtNomConc->palette().color(QPalette::Base), QColor(233, 233, 233));
        QVERIFY(f->DBEdtCodConc->isHidden());
        // The label is tied to the hidden data-bound edit, not to the edit the user types in.
        QCOMPARE(f->Label1->buddy(), f->DBEdtCodConc);
        QCOMPARE(f->Label1->text(), QStringLiteral("Concepto Nómina de Descuento"));
        QCOMPARE(f->ZPFieldCodConc->geometry(), QRect(362, 32, 22, 22));
        QCOMPARE(f->ZPFieldCodConc->Variables(), QStringList{"COD_CONC"});
        QCOMPARE(f->ZPFieldCodConc->Titulos(), (QStringList{"Código", "Nombre"}));
        QCOMPARE(f->ZPFieldCodConc->Titulo(), QStringLiteral(" Lista de Conceptos"));
        QCOMPARE(f->ZPFieldCodConc->DataBaseName(), QStringLiteral("DBZorbix"));
        QCOMPARE(f->ZPFieldCodConc->RemoteServer(), static_cast<TCustomRemoteServer *>(f->DCOMCnction));
        QCOMPARE(f->EdtFecNove->geometry(), QRect(400, 32, 73, 22));
        // 400 + 73 = 473: the calendar button touches the right edge of the date edit.
        QCOMPARE(f->ZxFecNove->geometry(), QRect(473, 32, 22, 22));
        QCOMPARE(f->MmoObsErva->geometry(), QRect(24, 80, 473, 41));
        QCOMPARE(f->EdtArchivo->geometry(), QRect(24, 32, 449, 22));
        QVERIFY(f->EdtArchivo->isReadOnly());
        QCOMPARE(f->SpBtnAbrir->text(), QStringLiteral("..."));
        QCOMPARE(f->NotasZorbix->property("TituloForma").toString(), QStringLiteral("Cargue de Novedades y Servicios"));
        QCOMPARE(f->NotasZorbix->property("Forma").toString(), QStringLiteral("FrmNmQorva"));
    }

    // State right after creation, before any input: the errors button is off, the globals and the
    // user code are set, and the data sets are wired to the form's connection.
    void creationHandler() {
        TFrmNmQorva *f = form();
        QVERIFY(!f->BitBtnError->isEnabled());
        QCOMPARE(gStNombProg, QStringLiteral("ZNmQorva"));
        QCOMPARE(f->getNomProg(), QStringLiteral("ZNmQorva"));
        QCOMPARE(f->CodiUsua(), QStringLiteral("CARGUE01"));
        QCOMPARE(f->DtsGeneral->DataSet(), static_cast<TDataSet *>(DtmNmQorva->QryBiEmple));
        QCOMPARE(f->RptPreviewComponents(), QList<QObject *>{DtmGnLibre});
        // The five data sets share the one connection the form owns; one left unattached would
        // fail this comparison. The casts give both sides the same base type, which QCOMPARE
        // needs.
        for (VClientDataSet *ds : {DtmNmQorva->QryBiEmple, DtmNmQorva->QryNmConce, DtmNmQorva->QryNmContr,
                                   DtmNmQorva->QryNmNoved, DtmNmQorva->QryNmQorva})
            QCOMPARE(ds->RemoteServer(), static_cast<TCustomRemoteServer *>(f->DCOMCnction));
    }

    void screenshot() {
        const QString dir = QDir(qEnvironmentVariable("ZORBIX_BUILD")).filePath(QStringLiteral("artifacts"));
        QDir().mkpath(dir);
        form()->EdtCodConc->setText(QStringLiteral("501"));
        // Only the saving is verified; the picture goes to the build's artifacts folder and is not
        // compared with anything.
        QVERIFY(form()->grab().save(QDir(dir).filePath(QStringLiteral("FrmNmQorva.png"))));
    }

    // Each row sends one key to an edit that already holds "12" with the cursor at the end, so a
    // dropped key leaves "12" and an accepted one adds to it or, for backspace, shortens it.
    void keyFilters_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("digit in concept") << "EdtCodConc" << int(Qt::Key_5) << "5" << "125";
        QTest::newRow("letter in concept") << "EdtCodConc" << int(Qt::Key_A) << "a" << "12";
        QTest::newRow("slash in concept") << "EdtCodConc" << int(Qt::Key_Slash) << "/" << "12";
        QTest::newRow("backspace in concept") << "EdtCodConc" << int(Qt::Key_Backspace) << "\b" << "1";
        QTest::newRow("blank in concept") << "EdtCodConc" << int(Qt::Key_Space) << " " << "12";
        // 0x16 is the control character that Ctrl+V produces; as typed text it is filtered out
        // like a letter.
        QTest::newRow("paste key in concept") << "EdtCodConc" << int(Qt::Key_V) << "\x16" << "12";
        // The slash is the one character treated differently by the two edits: kept in the date,
        // dropped in the concept code.
        QTest::newRow("slash in date") << "EdtFecNove" << int(Qt::Key_Slash) << "/" << "12/";
        QTest::newRow("letter in date") << "EdtFecNove" << int(Qt::Key_X) << "x" << "12";
        QTest::newRow("digit in date") << "EdtFecNove" << int(Qt::Key_0) << "0" << "120";
        QTest::newRow("backspace in date") << "EdtFecNove" << int(Qt::Key_Backspace) << "\b" << "1";
        // Sent as Key_unknown, so the filter can recognise the letter by the event's text alone.
        QTest::newRow("n tilde in date") << "EdtFecNove" << int(Qt::Key_unknown) << "ñ" << "12";
    }
    void keyFilters() {
        QFETCH(QString, edit);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        auto *w = form()->findChild<QLineEdit *>(edit);
        w->setText(QStringLiteral("12"));
        w->setFocus();
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key(key), text, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key(key), text, Qt::NoModifier);
        QCOMPARE(w->text(), expected);
        // A refused key is no error: nothing may be reported.
        QVERIFY(fx->Errores.isEmpty());
    }
    // Text the input method commits (dead keys, compose, its own paste) goes through the same
    // filters as typed keys: what they drop is dropped silently, the rest is kept.
    void inputMethodFilters_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("committed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accented letter in concept") << "EdtCodConc" << "é" << "12";
        QTest::newRow("digits in concept") << "EdtCodConc" << "34" << "1234";
        // The filter works character by character and does not reject the commit as a whole: of
        // "3x4ñ" the 3 and the 4 stay, giving "1234".
        QTest::newRow("digits and letters in concept") << "EdtCodConc" << "3x4ñ" << "1234";
        QTest::newRow("slash in concept") << "EdtCodConc" << "/" << "12";
        QTest::newRow("letter in date") << "EdtFecNove" << "x" << "12";
        QTest::newRow("slash and digits in date") << "EdtFecNove" << "/0é1" << "12/01";
        // An empty commit ends the composition and must leave the text as it was.
        QTest::newRow("nothing committed") << "EdtFecNove" << "" << "12";
    }
    void inputMethodFilters() {
        QFETCH(QString, edit);
        QFETCH(QString, committed);
        QFETCH(QString, expected);
        auto *w = form()->findChild<QLineEdit *>(edit);
        w->setText(QStringLiteral("12"));
        w->setFocus();
        // Begins a composition with a pending accent, as a dead key does, so the commit that
        // follows ends a composition already under way.
        QInputMethodEvent composing(QStringLiteral("´"), {});
        QApplication::sendEvent(w, &composing);
        QInputMethodEvent commit;
        commit.setCommitString(committed);
        QApplication::sendEvent(w, &commit);
        QCOMPARE(w->text(), expected);
        QVERIFY(fx->Errores.isEmpty());
    }

    // Tab walks the inputs in their order and then the buttons; the scroll box that holds the
    // inputs takes no stop of its own.
    void tabChain() {
        // The button starts disabled, and Tab skips disabled widgets.
        form()->BitBtnError->setEnabled(true);
        form()->EdtCodConc->setFocus();
        QStringList reached;
        // Seven stops plus one more, so that the eighth reading shows the chain returning to the
        // concept edit.
        for (int i = 0; i < 8; ++i) {
            QWidget *focus = QApplication::focusWidget();
            reached << (focus ? focus->objectName() : QStringLiteral("<none>"));
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // The read-only name and file edits are stops too, and Tab leaves the memo instead of
        // inserting a tab character. The lookup, date and file buttons are not stops.
        QCOMPARE(reached, (QStringList{"EdtCodConc", "EdtNomConc", "EdtFecNove", "MmoObsErva", "EdtArchivo",
                                       "BitBtnAcepta", "BitBtnError", "EdtCodConc"}));
    }
    // The concept edit drops characters that are not digits, but Tab must still get past that
    // filter and move the focus.
    void tabAndEnterPass() {
        form()->EdtCodConc->setFocus();
        QTest::keyClick(form()->EdtCodConc, Qt::Key_Tab);
        QVERIFY(!form()->EdtCodConc->hasFocus());
    }

    void conceptName_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("concept of the company") << "502" << "DESCUENTO CAFETERIA";
        // Concept 601 exists, but for company 2, while the form is open on company 1; the search
        // is limited to the current company.
        QTest::newRow("concept of another company") << "601" << "Concepto no encontrado";
        QTest::newRow("no such concept") << "9" << "Concepto no encontrado";
        // 65536 + 501 = 66037, whose low 16 bits are 501. Cut to 16 bits before the search, it
        // would wrongly show the name of concept 501.
        QTest::newRow("beyond 16 bits, narrowed would be 501") << QString::number(65536 + 501) << "Concepto no encontrado";
        QTest::newRow("beyond 32 bits") << "99999999999999999999" << "Concepto no encontrado";
        // An empty code gives an empty name, not the text for a concept that was not found.
        QTest::newRow("cleared") << "" << "";
    }
    void conceptName() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        // Starts from a known concept so that the name edit is filled; a name left over from it
        // would show in the second comparison.
        form()->EdtCodConc->setText(QStringLiteral("501"));
        QCOMPARE(form()->EdtNomConc->text(), QStringLiteral("DESCUENTO ALIMENTACION"));
        form()->EdtCodConc->setText(code);
        QCOMPARE(form()->EdtNomConc->text(), name);
        QVERIFY(fx->Errores.isEmpty());
        // The name lookup closes its data set again, unlike Accept, which leaves it open on the
        // row it found.
        QVERIFY(!DtmNmQorva->QryNmConce->Active());
    }
    void typedConceptShowsName() {
        form()->EdtCodConc->setFocus();
        // The name must follow typed keys as it follows setText, and after the last digit belong
        // to 503, not to the partial codes 5 or 50.
        QTest::keyClicks(form()->EdtCodConc, QStringLiteral("503"));
        QCOMPARE(form()->EdtNomConc->text(), QStringLiteral("DESCUENTO PARQUEADERO"));
    }
    // setText bypasses the key filters, so a letter reaches the conversion to a number. The error
    // names the text, and the name of concept 501 is cleared instead of being left beside a code
    // it does not belong to.
    void pastedTextIsConversionError() {
        form()->EdtCodConc->setText(QStringLiteral("501"));
        form()->EdtCodConc->setText(QStringLiteral("5a1"));
        QCOMPARE(fx->Errores.size(), 1);
        QVERIFY(fx->Errores[0].contains(QStringLiteral("5a1")));
        QCOMPARE(form()->EdtNomConc->text(), QString());
    }

    // The rows follow the order of the checks: concept, file, extension, date, notes. Many leave
    // later fields empty as well, and the single expected message shows which check comes first:
    // "no file" also lacks a date and notes, yet only the file is reported. An empty focus column
    // means that the focus must not move.
    void validation_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString conc = QStringLiteral("Debe seleccionar un Concepto Nómina de Descuento válido.");
        const QString file = QStringLiteral("Debe seleccionar el archivo de excel a validar.");
        const QString ext = QStringLiteral("El archivo de Excel seleccionado no es válido.\rDebe seleccionar un archivo Excel en formato Microsoft Office 2003 o inferior.");
        const QString date = QStringLiteral("Debe seleccionar una fecha de novedad válida.");
        const QString notes = QStringLiteral("Debe agregar las observaciones.");
        QTest::newRow("empty concept") << "" << "" << "" << "" << conc << "EdtCodConc";
        QTest::newRow("unknown concept") << "9" << "" << "" << "" << conc << "EdtCodConc";
        // The other fields are valid here, so nothing but the concept check can stop the run; a
        // code cut to 501 would pass it.
        QTest::newRow("concept beyond 16 bits") << QString::number(65536 + 501) << "a.xlsx" << "15/01/2024" << "x" << conc << "EdtCodConc";
        QTest::newRow("another company's concept") << "601" << "a.xlsx" << "15/01/2024" << "x" << conc << "EdtCodConc";
        QTest::newRow("no file") << "501" << "" << "" << "" << file << "";
        // gone.xlsx is never created, so the path names a file that is not there.
        QTest::newRow("deleted file") << "501" << "gone.xlsx" << "" << "" << file << "";
        QTest::newRow("a folder") << "501" << "folder.xlsx" << "" << "" << file << "";
        // The file exists; it is refused because the extension is compared with regard to case.
        QTest::newRow("capital extension") << "501" << "A.XLS" << "" << "" << ext << "";
        QTest::newRow("mixed-case extension") << "501" << "a.Xlsx" << "" << "" << ext << "";
        QTest::newRow("csv") << "501" << "a.csv" << "" << "" << ext << "";
        // The whole name is "xlsx" with no dot, so a check on the last four letters alone would
        // wrongly accept it.
        QTest::newRow("no extension") << "501" << "xlsx" << "" << "" << ext << "";
        QTest::newRow("thirteenth month") << "501" << "a.xlsx" << "15/13/2024" << "x" << date << "EdtFecNove";
        // Uses a.xls and gets as far as the date, which shows that the older extension is accepted
        // as well.
        QTest::newRow("empty date") << "501" << "a.xls" << "" << "x" << date << "EdtFecNove";
        QTest::newRow("empty notes") << "501" << "a.xlsx" << "15/01/2024" << "" << notes << "";
    }
    void validation() {
        QFETCH(QString, code);
        QFETCH(QString, file);
        QFETCH(QString, date);
        QFETCH(QString, notes);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // A folder whose name ends in .xlsx has the right extension and exists, yet must be
        // refused as no file.
        QDir(fx->Home()).mkpath(QStringLiteral("folder.xlsx"));
        for (const char *name : {"a.xlsx", "a.xls", "A.XLS", "a.Xlsx", "a.csv", "xlsx"})
            archivo(name);
        // An empty column passes an empty path; fx->Ruta would otherwise turn it into a path below
        // the fixture's folder.
        fx->Preparar(code, date, notes, file.isEmpty() ? QString() : fx->Ruta(file));
        // Gives the focus a known starting place, which the rows with an empty focus column expect
        // to find unchanged.
        form()->EdtArchivo->setFocus();
        fx->Aceptar();
        // The whole list is compared, so a second message after the first failed check would show.
        QCOMPARE(fx->Errores, QStringList{message});
        QWidget *expectedFocus = focus.isEmpty() ? static_cast<QWidget *>(form()->EdtArchivo)
                                                 : form()->findChild<QWidget *>(focus);
        QCOMPARE(QApplication::focusWidget(), expectedFocus);
        QVERIFY(fx->Mensajes.isEmpty());
    }
    void validValuesKept() {
        archivo(QStringLiteral("a.xlsx"));
        // A memo of a blank, a line break and a blank is not empty; its break is kept as CR LF.
        fx->Preparar(QStringLiteral("502"), QStringLiteral("15/01/2024"), QStringLiteral(" \n "), fx->Ruta("a.xlsx"));
        fx->Aceptar();
        // Validation passed, so the run started and refused the file, which is no workbook.
        QCOMPARE(fx->Errores, QStringList{"No se puede realizar la conexión con Excel."});
        // The code is stored as a 16-bit number, which is why larger codes have to be refused
        // before they are narrowed.
        QCOMPARE(form()->gSmCodConc, qint16(502));
        QCOMPARE(form()->gDtFecNove, EncodeDate(2024, 1, 15));
        QCOMPARE(form()->gStObsErva, QStringLiteral(" \r\n "));
        // The concept data set stays on the found row, which the hidden data-bound edit mirrors.
        QCOMPARE(form()->DBEdtCodConc->text(), QStringLiteral("502"));
    }
    void longNotesRefused() {
        archivo(QStringLiteral("a.xlsx"));
        // 255 characters that the memo takes, but 260 once the breaks are stored as CR LF.
        QString notes = QString(250, u'x') + QString(5, u'\n');
        // Concept, date and file are valid, so the length of the notes is the only reason left to
        // refuse.
        fx->Preparar(QStringLiteral("501"), QStringLiteral("15/01/2024"), QString(), fx->Ruta("a.xlsx"));
        form()->MmoObsErva->setPlainText(notes);
        // Confirms that the memo took all 255 characters, counting each break as one; the refusal
        // therefore comes from Accept and not from the memo's own limit.
        QCOMPARE(form()->MmoObsErva->toPlainText().size(), 255);
        fx->Aceptar();
        QCOMPARE(fx->Errores.size(), 1);
        QVERIFY2(fx->Errores[0].startsWith(QStringLiteral("Las observaciones no pueden tener más de 255 caracteres")),
                 qPrintable(fx->Errores[0]));
        QVERIFY(fx->Mensajes.isEmpty());
    }
    // The limit cuts what is being inserted, not what is already there: 200 are in place, so of
    // the 100 inserted at the start only 55 go in and the text behind them stays whole.
    void memoHoldsAtMost255() {
        form()->MmoObsErva->setFocus();
        form()->MmoObsErva->insertPlainText(QString(200, u'a'));
        form()->MmoObsErva->moveCursor(QTextCursor::Start);
        form()->MmoObsErva->insertPlainText(QString(100, u'b'));
        const QString text = form()->MmoObsErva->toPlainText();
        QCOMPARE(text.size(), 255);
        QCOMPARE(text, QString(55, u'b') + QString(200, u'a'));
        // At 255 a typed character must not make the text grow.
        typeInto(form()->MmoObsErva, QStringLiteral("c"));
        QCOMPARE(form()->MmoObsErva->toPlainText().size(), 255);
    }

    void fileDialog() {
        const QString path = archivo(QStringLiteral("Libro.xlsx"));
        QStringList filtersSeen;
        // Runs in place of the modal loop: it notes the dialog's name and filters, picks the file
        // and answers as if OK had been pressed.
        fx->Modal = [&](QDialog *dialog) {
            auto *fd = qobject_cast<QFileDialog *>(dialog);
            filtersSeen << fd->objectName() << fd->nameFilters() << fd->selectedNameFilter();
            fd->selectFile(path);
            return int(mrOk);
        };
        QTest::mouseClick(form()->SpBtnAbrir, Qt::LeftButton);
        QCOMPARE(form()->EdtArchivo->text(), path);
        // Cancelling does not keep the earlier choice: the file edit is emptied.
        fx->Modal = [&](QDialog *) { return int(mrCancel); };
        QTest::mouseClick(form()->SpBtnAbrir, Qt::LeftButton);
        QCOMPARE(form()->EdtArchivo->text(), QString());
        // Only the first callback appends to the list: the dialog's name, its two filters and the
        // preselected one, which is .xls.
        QCOMPARE(filtersSeen, (QStringList{"OpenDialog", "Archivos de Excel (*.xls)", "Archivos de Excel (*.xlsx)",
                                           "Archivos de Excel (*.xls)"}));
    }

    void dateButton_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("seed");
        const QString today = DateToStr(Date());
        QTest::newRow("empty edit") << "" << today;
        // February has no 31st, so the calendar starts from today instead of from a shifted date.
        QTest::newRow("invalid date") << "31/02/2024" << today;
        QTest::newRow("not a date") << "//" << today;
        // Read as 5 March, day first, and handed to the calendar with leading zeros.
        QTest::newRow("typed date normalised") << "5/3/2024" << "05/03/2024";
    }
    void dateButton() {
        QFETCH(QString, typed);
        QFETCH(QString, seed);
        form()->EdtFecNove->setText(typed);
        QString seenByCalendar;
        fx->Modal = [&](QDialog *dialog) {
            // Read while the dialog is up, when Fecha still holds the starting date; after OK the
            // chosen one takes its place.
            seenByCalendar = form()->ZxFecNove->Fecha();
            auto *calendar = dialog->findChild<QCalendarWidget *>();
            // Chooses a leap day, different from the typed date in every row, so the edit can
            // match only if it took the calendar's choice.
            calendar->setSelectedDate(QDate(2024, 2, 29));
            return int(mrOk);
        };
        QTest::mouseClick(form()->ZxFecNove, Qt::LeftButton);
        QCOMPARE(seenByCalendar, seed);
        QCOMPARE(form()->EdtFecNove->text(), QStringLiteral("29/02/2024"));
    }
    // On cancel the button's Fecha becomes the word "Unknown", which must not be copied into the
    // edit. The typed text also keeps its short form and is not rewritten as 01/02/2024.
    void dateButtonUnknownKeepsEdit() {
        form()->EdtFecNove->setText(QStringLiteral("1/2/2024"));
        fx->Modal = [](QDialog *) { return int(mrCancel); };
        QTest::mouseClick(form()->ZxFecNove, Qt::LeftButton);
        QCOMPARE(form()->ZxFecNove->Fecha(), QStringLiteral("Unknown"));
        QCOMPARE(form()->EdtFecNove->text(), QStringLiteral("1/2/2024"));
    }

    void conceptLookup() {
        // init opened the form for company 1; it is closed and reopened for company 2, whose
        // concepts are 601 and 602.
        fx->Cerrar();
        fx->Abrir(2);
        QString statement;
        QStringList rows;
        fx->Modal = [&](QDialog *dialog) {
            auto *captura = qobject_cast<TCaptura *>(dialog);
            if (!captura)
                return int(mrCancel);
            // Joining with a bar would reveal a statement split over several lines; the expected
            // text has none, so it is a single line.
            statement = form()->ZPFieldCodConc->SQL().join(u'|');
            captura->show();   // showing it runs the lookup's query
            auto *cds = captura->findChild<TClientDataSet *>(QStringLiteral("CdsTmp"));
            for (cds->First(); !cds->Eof(); cds->Next())
                rows << cds->FieldByName(QStringLiteral("COD_CONC"))->AsString();
            // Moves to the second row, so accepting must return the current row and not simply the
            // first.
            cds->Locate(QStringLiteral("COD_CONC"), 602, 0);
            captura->findChild<QPushButton *>(QStringLiteral("BitBtnAceptar"))->click();
            captura->hide();
            return int(mrOk);
        };
        QTest::mouseClick(form()->ZPFieldCodConc, Qt::LeftButton);
        QCOMPARE(statement, QStringLiteral("SELECT COD_CONC, NOM_CONC  FROM NM_CONCE  WHERE COD_EMPR = 2"));
        QCOMPARE(rows, (QStringList{"601", "602"}));
        QCOMPARE(form()->EdtCodConc->text(), QStringLiteral("602"));
        // The lookup fills in the code only as a new text of the edit, and the name must end up
        // matching it.
        QCOMPARE(form()->EdtNomConc->text(), QStringLiteral("DESCUENTO MEDICINA PREPAGADA"));

        // A cancelled lookup changes nothing; the next one follows the current company.
        Application().setTag(7);
        fx->Modal = [&](QDialog *dialog) {
            statement = form()->ZPFieldCodConc->SQL().join(u'|');
            Q_UNUSED(dialog);
            return int(mrCancel);
        };
        QTest::mouseClick(form()->ZPFieldCodConc, Qt::LeftButton);
        QCOMPARE(statement, QStringLiteral("SELECT COD_CONC, NOM_CONC  FROM NM_CONCE  WHERE COD_EMPR = 7"));
        QCOMPARE(form()->EdtCodConc->text(), QStringLiteral("602"));
        QCOMPARE(form()->EdtNomConc->text(), QStringLiteral("DESCUENTO MEDICINA PREPAGADA"));
        QVERIFY(fx->Errores.isEmpty());
    }
};

// Builds a QApplication, needed for the widgets and for the focus and key events, and then runs
// the slots.
QTEST_MAIN(TestLoadForm)
#include "tst_form.moc"
