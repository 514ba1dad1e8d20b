/*
 * Runs the load form: it takes a concept, a workbook, a date and observations, and records each
 * row of the workbook's first table as one novelty with its service lines. BitBtnAceptaClick
 * drives the run: ValidarDatos stores the checked values in members, CargarArchivo opens the book
 * and walks its rows, and CargarFila sends each row through GrabarNovedad within a server
 * transaction. The row under way is the current record of ADOQuery, which the row methods read
 * directly instead of receiving it. A refused novelty or service line is logged, its row is added
 * to gSlLineasErradas and the run goes on, while a failure that escapes CargarFila ends it.
 */
#include "load/UNmQorva.h"
#include "ui_UNmQorva.h"
#include <QFileDialog>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QStyle>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>
#include "load/DNmQorva.h"
#include "platform/db/DB.h"
#include "platform/rtl/Installation.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/sheet/ADODB.h"
#include "platform/sheet/ConnectionString.h"
#include "platform/ui/Forms.h"
#include "suite/components/TZNotas.h"
#include "suite/components/TZPField.h"
#include "suite/components/TZXDBQbe.h"
#include "suite/components/TZxFecha.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VDCOMConnection.h"
#include "support/UGnLibre.h"
#include "windows/DLLUFORM.h"
#include "windows/UINFOP50.h"

TFrmNmQorva *FrmNmQorva = nullptr;

namespace {

const QString Titulo = QStringLiteral("Cargue de Novedades y Servicios");
const QString FiltroExcel = QStringLiteral("Archivos de Excel (*.xls)|*.xls|Archivos de Excel (*.xlsx)|*.xlsx");
const QString SinFecha = QStringLiteral("Unknown");
const QString ServicioDesconocido = QStringLiteral("UNKNOWN");
const QString ErrorNovedad = QStringLiteral("Error al insertar en novedades: ");
constexpr int MaxObsErva = 255;   // OBS_ERVA's width

const QString ConsultaNumeroNovedad = QStringLiteral(
    " SELECT MAX (RMT_NOVE) AS RMT_NOVE   FROM NM_NOVED                       WHERE (COD_EMPR = :P_COD_EMPR) AND  (COD_EMPL = :P_COD_EMPL) AND        (NRO_CONT = :P_NRO_CONT) AND        (FEC_PAGO = :P_FEC_PAGO) AND        (COD_CONC = :P_COD_CONC) AND        (TIP_NOVE = :P_TIP_NOVE) AND        (EST_NOVE = :P_EST_NOVE)           ");

// Concept codes travel as 16-bit values, so the range is -32768 to 32767. Without this test 40000
// would be narrowed to -25536 and could match another concept.
bool EsCodigoCorto(int value) { return value >= INT16_MIN && value <= INT16_MAX; }

// The concept code of a text. A number outside the 16-bit range names no concept instead of being
// narrowed into another concept's code; a text that is no number raises the conversion error.
std::optional<qint16> CodigoConcepto(const QString &text) {
    int value = 0;
    // StrToInt is called here for the exception it raises. A decimal text that TryStrToInt still
    // refuses, such as one too long for an int, gives no code instead of an error.
    if (!IsDecimalInteger(Trim(text)))
        value = StrToInt(text);
    else if (!TryStrToInt(text, value))
        return std::nullopt;
    if (!EsCodigoCorto(value))
        return std::nullopt;
    return qint16(value);
}

// The path's extension from its last "." after the last path separator, the dot included.
QString ExtensionDe(const QString &path) {
    // Taking the file name first keeps a dot in a folder from counting: "datos.v2/libro" has no
    // extension, while "libro.v1.xls" has ".xls".
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

// "Description (*.x)|*.x|..." as a list of file-dialog filters.
QStringList FiltrosDeDialogo(const QString &filter) {
    // The parts come in pairs, description and patterns; a last part without its partner is left
    // out.
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Qt separates the patterns of one filter by spaces, so "*.xls;*.xlsx" becomes "*.xls
        // *.xlsx".
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        const QString named = u'(' + patterns + u')';
        // Both entries of FiltroExcel already end in their pattern and pass unchanged; a plain
        // "Excel" with "*.xls" would become "Excel (*.xls)".
        filters << (parts[i].endsWith(named) ? parts[i] : parts[i] + u' ' + named);
    }
    return filters;
}

// Besides digits a few control codes pass, backspace, tab and carriage return among them, so that
// correcting and leaving the edit still work. The slash passes for the date edit alone.
bool DejaPasarTecla(QChar key, bool admiteBarra) {
    const char16_t c = key.unicode();
    return (c >= u'0' && c <= u'9') || c == 7 || c == 8 || c == 9 || c == 13 || (admiteBarra && c == u'/');
}

// What a key press types: nothing for keys that type no character (arrows, Delete).
QString TextoTecleado(const QKeyEvent *event) {
    // Qt gives the Delete key the text 7F. Returned as an empty text it equals its own filtered
    // form, so eventFilter lets the key through.
    const QString text = event->text();
    return text == QStringLiteral("\x7f") ? QString() : text;
}

QString ArchivoLineasErradas() {
    return QDir(ZorbixHome()).filePath(QStringLiteral("Tolm/nm/wrk/ZNmQorva_LineaErr.bat"));
}

TField *Campo(TDataSet *dataSet, const char *name) { return dataSet->FieldByName(QString::fromLatin1(name)); }
TParam *Parametro(VClientDataSet *dataSet, const char *name) {
    return dataSet->Params().ParamByName(QString::fromLatin1(name));
}

}   // namespace

// The order matters: setupUi makes the controls, the members are then pointed at them, and the
// three closing steps work through those members. DtmNmQorva must already exist, because
// EnlazarDatos uses it without a test; CrearFormas makes it first.
TFrmNmQorva::TFrmNmQorva(QWidget *owner) : TFrmFormaProcesos(owner), uiNmQorva(std::make_unique<Ui::FrmNmQorva>()) {
    FrmNmQorva = this;
    setObjectName(QStringLiteral("FrmNmQorva"));
    uiNmQorva->setupUi(this);
    BitBtnError = uiNmQorva->BitBtnError;
    GroupBox1 = uiNmQorva->GroupBox1;
    Label1 = uiNmQorva->Label1;
    EdtCodConc = uiNmQorva->EdtCodConc;
    EdtNomConc = uiNmQorva->EdtNomConc;
    DBEdtCodConc = uiNmQorva->DBEdtCodConc;
    ZPFieldCodConc = uiNmQorva->ZPFieldCodConc;
    Label2 = uiNmQorva->Label2;
    EdtFecNove = uiNmQorva->EdtFecNove;
    ZxFecNove = uiNmQorva->ZxFecNove;
    Label3 = uiNmQorva->Label3;
    MmoObsErva = uiNmQorva->MmoObsErva;
    GroupBox2 = uiNmQorva->GroupBox2;
    Label4 = uiNmQorva->Label4;
    EdtArchivo = uiNmQorva->EdtArchivo;
    SpBtnAbrir = uiNmQorva->SpBtnAbrir;

    ColocarComponentesAgregados();
    AjustarComponentesHeredados();
    EnlazarDatos();
}

TFrmNmQorva::~TFrmNmQorva() {
    // Cleared only while it still points here, so that destroying one form cannot wipe the pointer
    // to another.
    if (FrmNmQorva == this)
        FrmNmQorva = nullptr;
}

QString TFrmNmQorva::CodiUsua() const { return gStCodiUsua; }

QString TFrmNmQorva::getNomProg() const { return gStNombProg; }

// The data module's BeforePost handler also calls this, so the server is asked for the time again
// at each inserted or edited row, not only at the start of a run.
TDateTime TFrmNmQorva::FechaHoraServidor() {
    QVariantList args;
    return VarToDateTime(DCOMCnction->AppServer()->Invoke(QStringLiteral("BuscarFechaServidor"), args));
}

// Only raises a flag. LeerFilas looks at it before each row, so the row under way is finished and
// its transaction ended before the run stops.
void TFrmNmQorva::SolicitarCierre() { FCierreSolicitado = true; }

// The added controls live inside the base form's scroll box and button panel.
void TFrmNmQorva::ColocarComponentesAgregados() {
    for (QWidget *w : {static_cast<QWidget *>(GroupBox1), static_cast<QWidget *>(GroupBox2)}) {
        // setParent moves a widget to the corner of its new parent, so the designed geometry is
        // taken before the move and given back after it.
        const QRect at = w->geometry();
        w->setParent(ScBFrmContents);
        w->setGeometry(at);
    }
    const QRect at = BitBtnError->geometry();
    BitBtnError->setParent(PnlOkCancel);
    BitBtnError->setGeometry(at);
    BitBtnError->setIcon(style()->standardIcon(QStyle::SP_MessageBoxCritical));
    setTabOrder(BitBtnAcepta, BitBtnError);
    for (QLabel *label : {Label1, Label2, Label3, Label4})
        label->adjustSize();   // labels size to their captions

    EdtCodConc->installEventFilter(this);
    EdtFecNove->installEventFilter(this);
    connect(BitBtnAcepta, &QPushButton::clicked, this, &TFrmNmQorva::BitBtnAceptaClick);
    // The signal reports each change of the document, whether typed, pasted or set by code, so the
    // limit does not depend on how the text arrives.
    connect(MmoObsErva->document(), &QTextDocument::contentsChange, this, &TFrmNmQorva::LimitarObservaciones);
}

void TFrmNmQorva::AjustarComponentesHeredados() {
    resize(width(), 406);
    PnlFrmPrncpal->resize(PnlFrmPrncpal->width(), 343);
    Panel2->resize(Panel2->width(), 341);
    ScBFrm->resize(ScBFrm->width(), 307);
    PnlOkCancel->move(111, 223);
    Panel3->move(Panel3->x(), 288);
    PnlStatus->move(PnlStatus->x(), 313);
    ZXDBQbe1->setTag(1);
    ZXDBQbe1->move(395, ZXDBQbe1->y());
    ZXDBQbe1->hide();
    BitBtnAcepta->setGeometry(30, 8, BitBtnAcepta->width(), 30);
    NotasZorbix->setTituloForma(Titulo);
    NotasZorbix->setForma(QStringLiteral("FrmNmQorva"));
    ImgZorbix->resize(181, 57);
    // GuardarArgumentos must have stored both identities before the form is created, since the
    // connection receives them here; the open entry calls the two in that order.
    DCOMCnction->setServerGUID(gStServerGUID);
    DCOMCnction->setServerName(gStServerName);
}

// The load data module's data sets reach the server through this form's connection; the hidden
// concept edit mirrors the concept data set.
void TFrmNmQorva::EnlazarDatos() {
    // The data sets are found by type, so one added as a direct child of the data module is
    // connected without a new line here.
    for (VClientDataSet *dataSet : DtmNmQorva->findChildren<VClientDataSet *>(QString(), Qt::FindDirectChildrenOnly))
        dataSet->setRemoteServer(DCOMCnction);
    // The edit is the connection's context object, so the connection ends with the edit.
    // LiberarFormas frees the data module after the form, and its signal must not reach a freed
    // control.
    connect(DtmNmQorva->DtsNmConce, &TDataSource::DataChange, DBEdtCodConc, [this] {
        Application().Protect([this] {
            TDataSet *dataSet = DtmNmQorva->DtsNmConce->DataSet();
            const bool onRow = dataSet && dataSet->Active() && !dataSet->IsEmpty();
            const QString field = DBEdtCodConc->property("DataField").toString();
            DBEdtCodConc->setText(onRow ? dataSet->FieldByName(field)->AsString() : QString());
        });
    });
}

// The data set, the data source and the program name are in place before the base class's
// FormCreate runs. The error button stays off until a run sets it from gBoIndErro.
void TFrmNmQorva::FormCreate(QObject *Sender) {
    ZXDBQbe1->SetDataset(DtmNmQorva->QryBiEmple);
    DtsGeneral->setDataSet(DtmNmQorva->QryBiEmple);
    gStNombProg = QStringLiteral("ZNmQorva");
    TFrmFormaProcesos::FormCreate(Sender);
    BitBtnError->setEnabled(false);
    CfAsignarRptPreview({DtmGnLibre});
}

// The memo holds at most what OBS_ERVA stores: typed or pasted text beyond it is dropped.
void TFrmNmQorva::LimitarObservaciones(int position, int charsRemoved, int charsAdded) {
    Q_UNUSED(charsRemoved);
    Application().Protect([&] {
        // The excess is cut from the end of the text just added, so what stood before stays whole.
        // With 250 characters in the memo and 10 pasted at position 100, the excess is 5 and
        // positions 105 to 110 are removed.
        const qsizetype excess = MmoObsErva->toPlainText().size() - MaxObsErva;
        if (excess <= 0 || charsAdded <= 0)
            return;
        QTextCursor cursor(MmoObsErva->document());
        // The document's character count includes the final paragraph mark, which a cursor cannot
        // go past; hence the bound of one less.
        const int end = qMin(position + charsAdded, MmoObsErva->document()->characterCount() - 1);
        cursor.setPosition(end - int(qMin<qsizetype>(excess, charsAdded)));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        // The removal changes the document and so calls this method again; that nested call finds
        // no excess left and returns.
        cursor.removeSelectedText();
    });
}

// Typed keys and the text an input method commits (dead keys, compose, its own paste) both pass
// the edit's key filter.
bool TFrmNmQorva::eventFilter(QObject *watched, QEvent *event) {
    // Other widgets and other event types go straight to the base class. For these two edits a
    // refused key is swallowed whole, while a committed text is only reduced to its accepted
    // characters.
    if (watched == EdtCodConc || watched == EdtFecNove) {
        if (event->type() == QEvent::KeyPress) {
            const QString typed = TextoTecleado(static_cast<QKeyEvent *>(event));
            // A key without text gives two equal empty texts here, so arrows and the like are
            // never blocked.
            if (FiltrarTexto(watched, typed) != typed)
                return true;
        } else if (event->type() == QEvent::InputMethod) {
            auto *input = static_cast<QInputMethodEvent *>(event);
            const QString kept = FiltrarTexto(watched, input->commitString());
            // The replacement range is passed on unchanged, because setCommitString would
            // otherwise reset it to zero and the commit would no longer replace the text it was
            // meant for.
            if (kept != input->commitString())
                input->setCommitString(kept, input->replacementStart(), input->replacementLength());
        }
    }
    return TFrmFormaProcesos::eventFilter(watched, event);
}

// What the edit's key filter lets through of a text, character by character.
QString TFrmNmQorva::FiltrarTexto(QObject *pEdit, const QString &pStTexto) {
    // The key handlers refuse a character by setting it to null, which works because key is a
    // copy. From "12a/5" the date edit keeps "12/5" and the concept edit "125".
    QString kept;
    for (QChar key : pStTexto) {
        if (pEdit == EdtCodConc)
            EdtCodConcKeyPress(pEdit, key);
        else
            EdtFecNoveKeyPress(pEdit, key);
        if (!key.isNull())
            kept += key;
    }
    return kept;
}

void TFrmNmQorva::EdtCodConcKeyPress(QObject *, QChar &Key) {
    if (!DejaPasarTecla(Key, false))
        Key = QChar();
}

void TFrmNmQorva::EdtFecNoveKeyPress(QObject *, QChar &Key) {
    if (!DejaPasarTecla(Key, true))
        Key = QChar();
}

// Closes QryNmConce and opens it on the company's concept; true when the concept exists.
bool TFrmNmQorva::AbrirConcepto(qint16 pSmCodConc) {
    // The data set is left open on return: EdtCodConcChange closes it once it has read the name,
    // while ValidarConcepto leaves it on the accepted concept.
    VClientDataSet *concepto = DtmNmQorva->QryNmConce;
    concepto->Close();
    // The application object's Tag carries the company code, here and in the other queries of this
    // form.
    Parametro(concepto, "P_COD_EMPR")->setAsSmallInt(Application().Tag());
    Parametro(concepto, "P_COD_CONC")->setAsSmallInt(pSmCodConc);
    concepto->Open();
    return !concepto->IsEmpty();
}

void TFrmNmQorva::EdtCodConcChange() {
    Application().Protect([this] {
        // Cleared before anything can fail, so a conversion error or a failed query leaves the
        // name blank instead of showing the previous concept's.
        EdtNomConc->clear();
        const QString text = EdtCodConc->text();
        if (text.isEmpty())
            return;
        const std::optional<qint16> code = CodigoConcepto(text);
        // A code outside the 16-bit range skips the query and is shown as not found, like a code
        // the company does not have.
        const bool found = code && AbrirConcepto(*code);
        EdtNomConc->setText(found ? Campo(DtmNmQorva->QryNmConce, "NOM_CONC")->AsString()
                                  : QStringLiteral("Concepto no encontrado"));
        DtmNmQorva->QryNmConce->Close();
    });
}

// The dialog exists only while it is open: its file-system model would otherwise watch folders,
// the database's among them, for the whole life of the form.
void TFrmNmQorva::SpBtnAbrirClick() {
    Application().Protect([this] {
        QFileDialog OpenDialog(this);
        OpenDialog.setObjectName(QStringLiteral("OpenDialog"));
        OpenDialog.setFileMode(QFileDialog::ExistingFile);
        OpenDialog.setAcceptMode(QFileDialog::AcceptOpen);
        OpenDialog.setNameFilters(FiltrosDeDialogo(FiltroExcel));
        OpenDialog.selectNameFilter(OpenDialog.nameFilters().value(0));
        // A cancelled dialog empties the path chosen earlier, and ValidarArchivo then refuses to
        // start a run until a file is picked again.
        const bool chosen = Application().ExecModal(&OpenDialog) == mrOk && !OpenDialog.selectedFiles().isEmpty();
        EdtArchivo->setText(chosen ? OpenDialog.selectedFiles().first() : QString());
    });
}

void TFrmNmQorva::ZxFecNoveMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    Application().Protect([this] {
        TDateTime fecha = Date();
        // The calendar starts on the typed date, or on today when the edit is empty or holds no
        // date. Today is assigned again after a failed parse, so the result does not depend on
        // what the parse left in the variable.
        if (!EdtFecNove->text().isEmpty() && !TryStrToDate(EdtFecNove->text(), fecha))
            fecha = Date();
        ZxFecNove->setFecha(DateToStr(fecha));
    });
}

void TFrmNmQorva::ZxFecNoveClick() {
    Application().Protect([this] {
        // "Unknown" is the control's text for no date; the edit then keeps what it has.
        if (ZxFecNove->Fecha() != SinFecha)
            EdtFecNove->setText(ZxFecNove->Fecha());
    });
}

void TFrmNmQorva::ZPFieldCodConcClick() {
    Application().Protect([this] {
        // The statement is rebuilt at each click for the current company, whose code goes in as a
        // decimal number and needs no quotes. When CapturarPField answers false the concept edit
        // is left alone.
        ZPFieldCodConc->setSQL({QStringLiteral("SELECT COD_CONC, NOM_CONC  FROM NM_CONCE  WHERE COD_EMPR = ")
                                + IntToStr(Application().Tag())});
        if (CapturarPField(ZPFieldCodConc))
            EdtCodConc->setText(ZPFieldCodConc->Valores().value(0));
    });
}

void TFrmNmQorva::BitBtnErrorClick() {
    Application().Protect([this] {
        DtmGnLibre->gSmCodigoEmpresa = qint16(Application().Tag());
        DtmGnLibre->GenerarRptError(gInSessionID, QryGnEmpre, false);
    });
}

// ---------------------------------------------------------------------------------------------
// Validation

void TFrmNmQorva::ValidarDatos() {
    // The first check that fails throws and ends the run before the log is started or the workbook
    // opened. Each check except the file's also stores its value for the rows: gSmCodConc,
    // gDtFecNove and gStObsErva.
    ValidarConcepto();
    ValidarArchivo();
    ValidarFecha();
    ValidarObservaciones();
}

void TFrmNmQorva::ValidarConcepto() {
    int code = 0;
    // The order of the tests matters: the cast to 16 bits is reached only after the range test,
    // and the server is asked only about a code that can exist.
    if (!TryStrToInt(EdtCodConc->text(), code) || !EsCodigoCorto(code) || !AbrirConcepto(qint16(code))) {
        EdtCodConc->setFocus();
        throw Exception(QStringLiteral("Debe seleccionar un Concepto Nómina de Descuento válido."));
    }
    gSmCodConc = qint16(code);
}

void TFrmNmQorva::ValidarArchivo() {
    const QString path = EdtArchivo->text();
    // isFile refuses folders as well as missing files. Only the name and the presence of the file
    // are judged here; whether it can be read as a workbook shows in AbrirLibro.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw Exception(QStringLiteral("Debe seleccionar el archivo de excel a validar."));
    const QString extension = ExtensionDe(path);
    if (extension != QLatin1String(".xls") && extension != QLatin1String(".xlsx"))
        throw Exception(QStringLiteral("El archivo de Excel seleccionado no es válido.") + u'\r'
                        + QStringLiteral("Debe seleccionar un archivo Excel en formato Microsoft Office 2003 o inferior."));
}

void TFrmNmQorva::ValidarFecha() {
    TDateTime fecha = 0;
    // The focus is moved before the throw, so the user returns from the message to the edit that
    // needs correcting.
    if (!TryStrToDate(EdtFecNove->text(), fecha)) {
        EdtFecNove->setFocus();
        throw Exception(QStringLiteral("Debe seleccionar una fecha de novedad válida."));
    }
    gDtFecNove = fecha;
}

// Stored with its line breaks as CR LF, each taking two of OBS_ERVA's characters.
void TFrmNmQorva::ValidarObservaciones() {
    const QString text = MmoObsErva->toPlainText();
    if (text.isEmpty())
        throw Exception(QStringLiteral("Debe agregar las observaciones."));
    // The memo's own limit counts a line break as one character, so this second test is needed:
    // 254 characters with two line breaks among them fit the memo but are stored as 256 and
    // refused.
    const QString stored = QString(text).replace(u'\n', QStringLiteral("\r\n"));
    if (stored.size() > MaxObsErva)
        throw Exception(QStringLiteral("Las observaciones no pueden tener más de %1 caracteres (cada salto de línea cuenta por dos).")
                            .arg(MaxObsErva));
    gStObsErva = stored;
}

// ---------------------------------------------------------------------------------------------
// The load run

void TFrmNmQorva::BitBtnAceptaClick() {
    if (FRunInProgress)   // the run serves the event queue at each row; a second run must not start under it
        return;
    {
        // The flag falls when this block ends, also after a failure, so it is already down when
        // CargueTerminado is emitted and the deferred close goes ahead.
        QScopedValueRollback<bool> running(FRunInProgress, true);
        Application().Protect([this] {
            ValidarDatos();
            // Disabled for the length of the run; CargarArchivo sets it again from the outcome.
            BitBtnError->setEnabled(false);
            gDtHorInic = FechaHoraServidor();
            DtmGnLibre->InicLog();
            CargarArchivo();
            DtmGnLibre->CerrarLog(gDtHorInic, gDtHorFina);
        });
    }
    // A run that failed or was refused by validation leads here too, once Protect has handled the
    // exception. Cerrar relies on that, because its deferred close waits for this signal to free
    // the form.
    emit CargueTerminado();
}

// A failure while opening or reading is held back until the progress window is gone, the failed
// lines are written and the workbook is closed, and only then thrown on to the caller.
void TFrmNmQorva::CargarArchivo() {
    QStringList tablas;
    std::unique_ptr<QStringList> lineasErradas = std::make_unique<QStringList>();
    // The member only borrows the list, which this method owns. RegistrarFalla and the other row
    // methods may therefore be called only while this method runs.
    gSlLineasErradas = lineasErradas.get();
    std::unique_ptr<TFrmInfoP50> info = std::make_unique<TFrmInfoP50>(this);
    FCierreSolicitado = false;
    FFilasCargadas = 0;
    FFilasConFallas = 0;

    std::exception_ptr failure;
    try {
        AbrirLibro(tablas);
        LeerFilas(info.get());
    } catch (...) {
        failure = std::current_exception();
    }
    tablas.clear();
    info->Finalizar();
    info.reset();
    // A run stopped by the user or by a close request is no failure and gets its summary as well.
    // The progress window is freed first, so the message does not appear with it.
    if (!failure)
        MostrarResumen();
    BitBtnError->setEnabled(DtmGnLibre->gBoIndErro);
    // The lines collected so far are written even after a failed run. If the writing fails too,
    // the earlier failure is the one reported.
    try {
        GuardarLineasErradas();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    // The pointer is cleared before the list it points to is freed.
    gSlLineasErradas = nullptr;
    lineasErradas.reset();
    DtmNmQorva->ADOConnection->setConnected(false);
    DtmNmQorva->ADOQuery->Close();
    if (failure)
        std::rethrow_exception(failure);
}

void TFrmNmQorva::AbrirLibro(QStringList &pSlTablas) {
    TADOConnection *connection = DtmNmQorva->ADOConnection;
    TADOQuery *query = DtmNmQorva->ADOQuery;
    const QString path = EdtArchivo->text();
    connection->setLoginPrompt(false);
    query->setConnection(connection);
    // An ADO connection takes a new connection string only while closed, and an earlier run may
    // have left it open.
    connection->setConnected(false);
    connection->setConnectionString(AdoConnectionString(path));
    // Whatever the provider raises, a bad file or a missing driver, reaches the user as this one
    // message.
    try {
        connection->Open();
        connection->GetTableNames(pSlTablas, false);
    } catch (...) {
        throw Exception(QStringLiteral("No se puede realizar la conexión con Excel."));
    }
    if (pSlTablas.isEmpty())
        throw Exception(QStringLiteral("El archivo de Excel no contiene ninguna hoja para cargar."));
    query->Close();
    // Only the first table listed is read. The brackets are needed because Excel sheet names reach
    // ADO with a "$" at the end. The query is opened later, by LeerFilas.
    query->setSQL({QStringLiteral("SELECT * FROM [") + pSlTablas.first() + u']'});
}

void TFrmNmQorva::LeerFilas(TFrmInfoP50 *pFrmInfo) {
    TADOQuery *query = DtmNmQorva->ADOQuery;
    // The empty case is only noted inside the try and thrown after it; thrown inside, it would be
    // caught and replaced by the message about an unreadable file.
    bool vacio = false;
    try {
        query->Open();
        vacio = query->IsEmpty();
        if (!vacio) {
            pFrmInfo->Inicializar(query->RecordCount(), true);
            query->First();
            // The three conditions are tested between rows, never within one, so a stop leaves no
            // half-recorded row and the rows already committed stay.
            while (!query->Eof() && pFrmInfo->ContinuarProceso() && !FCierreSolicitado) {
                CargarFila(pFrmInfo);
                query->Next();
            }
        }
    } catch (...) {
        throw Exception(QStringLiteral("No se puede leer el archivo."));
    }
    if (vacio)
        throw Exception(QStringLiteral("El Archivo no contiene información."));
}

// Columns count from 0. In a sheet of five columns, column 0 is the employee's identification,
// columns 1 to 3 are services and column 4 is the total.
double TFrmNmQorva::Identificacion() const { return DtmNmQorva->ADOQuery->FieldByNumber(0)->AsFloat(); }

void TFrmNmQorva::CargarFila(TFrmInfoP50 *pFrmInfo) {
    // The size before the row tells afterwards whether the row failed. A row with two refused
    // services adds two entries to the list but only one to FFilasConFallas.
    const qsizetype erradasAntes = gSlLineasErradas->size();
    pFrmInfo->MensajeDelProceso(QStringLiteral("Cargando novedades de servicio."));
    const double identificacion = Identificacion();
    VClientDataSet *contrato = DtmNmQorva->QryNmContr;
    contrato->Close();
    Parametro(contrato, "P_COD_EMPR")->setAsInteger(Application().Tag());
    Parametro(contrato, "P_COD_EMPL")->setAsFloat(identificacion);
    // The query stays open for the rest of the row: the novelty, its read-back and each service
    // line take the contract number from its current record.
    contrato->Open();
    pFrmInfo->EmpleadoActual(identificacion,
                             Campo(contrato, "APE_EMPL")->AsString() + u' ' + Campo(contrato, "NOM_EMPL")->AsString());
    if (contrato->IsEmpty()) {
        RegistrarFalla(identificacion, QStringLiteral("Empleado no se encuentra registrado..."));
    } else {
        int rmtNove = 0;
        GrabarNovedad(rmtNove);
    }
    pFrmInfo->EmpleadoActualTerminado();
    ++FFilasCargadas;
    if (gSlLineasErradas->size() > erradasAntes)
        ++FFilasConFallas;
}

// R counts the rows the run handled (fewer than the table's after a stop); a row counts as loaded
// only when none of its lines failed.
void TFrmNmQorva::MostrarResumen() {
    // The two figures count different things. With 10 rows handled, two of which produced three
    // failures in all, the message says 8 loaded and 3 in error.
    const int erradas = int(gSlLineasErradas->size());
    if (DtmGnLibre->gBoIndErro) {
        Application().MessageBox(QStringLiteral("Proceso terminado con errores.") + u'\r' + QStringLiteral("Lineas Cargadas: ")
                                     + IntToStr(qMax(0, FFilasCargadas - FFilasConFallas)) + u'\r'
                                     + QStringLiteral("Lineas Erradas: ") + IntToStr(erradas),
                                 Titulo, MB_ICONERROR | MB_OK);
    } else {
        Application().MessageBox(QStringLiteral("Proceso terminado exitosamente.") + u'\r' + IntToStr(FFilasCargadas),
                                 Titulo, MB_ICONINFORMATION | MB_OK);
    }
}

// Written beside the old file and renamed over it, so a failed write never leaves half a file.
void TFrmNmQorva::GuardarLineasErradas() {
    // The file is written after each run, even with no failed lines, so the lines of an earlier
    // run do not remain in it.
    const QString path = ArchivoLineasErradas();
    QSaveFile file(path);
    QByteArray content;
    for (const QString &line : *gSlLineasErradas)
        content += line.toUtf8() + "\r\n";
    // The tests run in order and stop at the first that fails. Without commit QSaveFile discards
    // its temporary file, and the previous file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

double TFrmNmQorva::ValorCelda(qint16 pSmColumna) {
    QString text = DtmNmQorva->ADOQuery->FieldByNumber(pSmColumna)->AsString();
    // Point and comma both end as the decimal separator in force, so "1.5" and "1,5" give the same
    // value under either setting. Cells must carry no thousands separator: "1.234,5" would end
    // with two decimal separators. An empty cell counts as 0.
    text.replace(u'.', u',');
    text.replace(u',', FormatSettings().DecimalSeparator);
    if (text.isEmpty())
        text = QStringLiteral("0");
    return ToDouble(StrToFloat(text));
}

// Writes the whole current row as numbers separated by tabs, in the sheet's column order, with 0
// for an empty cell.
void TFrmNmQorva::AgregarLineaErrada() {
    QString line;
    const int columnas = DtmNmQorva->ADOQuery->FieldCount();
    for (int i = 0; i < columnas; ++i) {
        // A formatted number is never empty, so this test puts a tab before each column but the
        // first.
        if (!line.isEmpty())
            line += u'\t';
        line += FloatToStr(ValorCelda(qint16(i)));
    }
    gSlLineasErradas->append(line);
}

// Adds one entry per failure, not per row, so a row with several refused lines appears that many
// times in the list. ADOQuery must still stand on the row concerned.
void TFrmNmQorva::RegistrarFalla(double pExIdentificacion, const QString &pStMensaje) {
    AgregarLineaErrada();
    DtmGnLibre->GrabarLogCli(QVariant(pExIdentificacion), pStMensaje);
}

// A row's novelty and its service lines reach the database together: a run that ends before the
// commit (a workstation switched off, a process killed) leaves none of them. Each post stands on its
// own within the row, so a refused line leaves the novelty and the other lines.
void TFrmNmQorva::GrabarNovedad(int &pInRmtNove) {
    IAppServer *servidor = DCOMCnction->AppServer();
    servidor->AS_StartTransaction();
    // Refusals of the novelty or of a line are handled further down and return normally, so the
    // row goes on to the commit below. What comes through this catch is passed on and ends the
    // run.
    try {
        GrabarNovedadYServicios(pInRmtNove);
    } catch (...) {
        servidor->AS_Commit();   // the run ends here; what the row recorded before stays recorded
        throw;
    }
    try {
        servidor->AS_Commit();
    } catch (const Exception &e) {   // the row is not recorded at all: it is rejected whole
        RegistrarFalla(Identificacion(), ErrorNovedad + e.Message());
    }
}

void TFrmNmQorva::GrabarNovedadYServicios(int &pInRmtNove) {
    const double identificacion = Identificacion();
    try {
        AgregarNovedad(identificacion);
    } catch (const Exception &e) {
        RegistrarFalla(identificacion, ErrorNovedad + e.Message());
        // Without a novelty there is nothing for the service lines to belong to, so none is tried.
        return;
    }
    // The read-back is sent as the recording prescribes, but the number the server handed back with
    // the posted row holds: another workstation may have posted a novelty of the same key in between,
    // and a read-back on another connection does not see this row before the row commits.
    int rmtNove = NumeroPublicado();
    int leido = 0;
    // The call stands first in the condition so that the query is sent for each posted novelty;
    // with the operands swapped it would be skipped when the number is known. Published 7 and read
    // 9 gives 7, published 0 and read 9 gives 9.
    if (LeerNumeroNovedad(identificacion, leido) && rmtNove <= 0)
        rmtNove = leido;
    if (rmtNove > 0) {
        pInRmtNove = rmtNove;
        GrabarServicios(pInRmtNove);
    } else {
        // Without its number the novelty's lines would hang under no novelty.
        RegistrarFalla(identificacion, ErrorNovedad + QStringLiteral("no se encontró el número de la novedad grabada."));
    }
    CdsGeneral->Close();
    DtmNmQorva->QryNmNoved->Close();
}

// The record number the server gave the novelty just posted; 0 when it gave none.
int TFrmNmQorva::NumeroPublicado() const {
    // AgregarNovedad puts 0 in this field before posting, so a larger value can only have come
    // back with the posted row.
    const TField *numero = Campo(DtmNmQorva->QryNmNoved, "rmt_nove");
    return numero->IsNull() ? 0 : numero->AsInteger();
}

void TFrmNmQorva::AgregarNovedad(double pExIdentificacion) {
    VClientDataSet *novedad = DtmNmQorva->QryNmNoved;
    VClientDataSet *contrato = DtmNmQorva->QryNmContr;
    // The time of day is dropped here and again in LeerNumeroNovedad, whose query compares the
    // payment date for equality.
    const TDateTime dia = DateOf(gDtFecNove);
    novedad->Close();
    novedad->Open();
    novedad->Append();
    Campo(novedad, "rmt_nove")->setAsInteger(0);
    Campo(novedad, "cod_empl")->setAsFloat(pExIdentificacion);
    Campo(novedad, "nro_cont")->setAsString(Campo(contrato, "NRO_CONT")->AsString());
    Campo(novedad, "cod_conc")->setAsInteger(gSmCodConc);
    Campo(novedad, "sec_conc")->setAsInteger(0);
    Campo(novedad, "can_nove")->setAsFloat(0);
    Campo(novedad, "num_cuot")->setAsInteger(0);
    Campo(novedad, "fec_pago")->setAsDateTime(dia);
    Campo(novedad, "fec_real")->setAsDateTime(dia);
    // These two codes are part of the key LeerNumeroNovedad searches by, so a change here must be
    // made there too.
    Campo(novedad, "tip_nove")->setAsString(QStringLiteral("V"));
    Campo(novedad, "est_nove")->setAsString(QStringLiteral("D"));
    // The last column holds the row's total: index 4 in a sheet of five columns. A text that is no
    // number throws before Post, so the novelty is not recorded.
    const double total = ValorCelda(qint16(DtmNmQorva->ADOQuery->FieldCount() - 1));
    Campo(novedad, "val_cuot")->setAsFloat(total);
    Campo(novedad, "val_tota")->setAsFloat(total);
    Campo(novedad, "sal_nove")->setAsFloat(total);
    Campo(novedad, "cod_ccos")->setAsInteger(Campo(contrato, "COD_CCOS")->AsInteger());
    // The company and the audit columns are not set above because the data module's BeforePost
    // handler fills them during this call.
    novedad->Post();
}

// The highest number of the novelty's key is the one just posted; false when none is found.
bool TFrmNmQorva::LeerNumeroNovedad(double pExIdentificacion, int &pInRmtNove) {
    // CdsGeneral is a general-purpose data set of the form, so it is closed before its command is
    // replaced, and GrabarNovedadYServicios closes it again after use.
    CdsGeneral->Close();
    CdsGeneral->setCommandText(ConsultaNumeroNovedad);
    Parametro(CdsGeneral, "P_COD_EMPR")->setAsInteger(Application().Tag());
    Parametro(CdsGeneral, "P_COD_EMPL")->setAsFloat(pExIdentificacion);
    Parametro(CdsGeneral, "P_NRO_CONT")->setAsString(Campo(DtmNmQorva->QryNmContr, "NRO_CONT")->AsString());
    Parametro(CdsGeneral, "P_FEC_PAGO")->setAsDate(DateOf(gDtFecNove));
    Parametro(CdsGeneral, "P_COD_CONC")->setAsInteger(gSmCodConc);
    Parametro(CdsGeneral, "P_TIP_NOVE")->setAsString(QStringLiteral("V"));
    Parametro(CdsGeneral, "P_EST_NOVE")->setAsString(QStringLiteral("D"));
    CdsGeneral->Open();
    TField *numero = Campo(CdsGeneral, "RMT_NOVE");
    // MAX over no matching rows still returns one row holding a null, so the emptiness test alone
    // would not notice that nothing was found.
    if (CdsGeneral->IsEmpty() || numero->IsNull())
        return false;
    pInRmtNove = numero->AsInteger();
    return true;
}

void TFrmNmQorva::GrabarServicios(int pInRmtNove) {
    VClientDataSet *servicio = DtmNmQorva->QryNmQorva;
    const double identificacion = Identificacion();
    const int columnas = DtmNmQorva->ADOQuery->FieldCount();
    servicio->Close();
    servicio->Open();
    // Each line has its own catch, so a refused service is recorded as a failure and the next
    // column is still tried.
    const auto grabarLinea = [&](int columna) {
        try {
            AgregarServicio(identificacion, pInRmtNove, columna);
        } catch (const Exception &e) {
            servicio->Cancel();   // abandoned: never posted later, nor in the way of the next line
            RegistrarFalla(identificacion, QStringLiteral("Error al generar los detalles de servicios: ") + e.Message());
        }
    };
    grabarLinea(0);
    // Skips the identification in column 0 and the total in the last column. Five columns give the
    // "UNKNOWN" line and services 1, 2 and 3; two columns give the "UNKNOWN" line alone.
    for (int columna = 1; columna <= columnas - 2; ++columna)
        grabarLinea(columna);
}

// Column 0 gives the "UNKNOWN" line, without value or observations.
void TFrmNmQorva::AgregarServicio(double pExIdentificacion, int pInRmtNove, int pInColumna) {
    VClientDataSet *servicio = DtmNmQorva->QryNmQorva;
    servicio->Append();
    Campo(servicio, "COD_EMPL")->setAsFloat(pExIdentificacion);
    Campo(servicio, "NRO_CONT")->setAsString(Campo(DtmNmQorva->QryNmContr, "NRO_CONT")->AsString());
    Campo(servicio, "RMT_NOVE")->setAsInteger(pInRmtNove);
    Campo(servicio, "FEC_NOVE")->setAsDateTime(DateOf(gDtFecNove));
    Campo(servicio, "COD_CONC")->setAsInteger(gSmCodConc);
    if (pInColumna == 0) {
        Campo(servicio, "SER_VICI")->setAsString(ServicioDesconocido);
    } else {
        // The column's heading is the service's name, so the sheet's headings decide what is
        // stored in SER_VICI.
        Campo(servicio, "SER_VICI")->setAsString(DtmNmQorva->ADOQuery->FieldByNumber(pInColumna)->FieldName());
        Campo(servicio, "VAL_SERV")->setAsFloat(ValorCelda(qint16(pInColumna)));
        Campo(servicio, "OBS_ERVA")->setAsString(gStObsErva);
    }
    // As with the novelty, the BeforePost handler adds the company and the audit columns. An
    // exception from here or from a cell's value reaches grabarLinea, which cancels the appended
    // record.
    servicio->Post();
}
