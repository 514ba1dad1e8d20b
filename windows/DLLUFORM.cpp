/*
 * Runs a modal lookup on a single dialog that is reused from call to call. EjecutarCaptura clears
 * the previous state, loads the query, opens it with no rows and then runs the dialog; FormShow
 * either fetches the rows or opens the criteria. The OK button and a double click on the grid both
 * go through Aceptar, which collects the chosen row's values in FValores for EjecutarCaptura to
 * hand back. The titles, the double-click flag and the previous search text are file-level state,
 * so one lookup must end before another starts.
 */
#include "windows/DLLUFORM.h"
#include "ui_DLLUFORM.h"
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include "platform/db/DB.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/Forms.h"
#include "suite/components/TZPField.h"
#include "suite/components/VClientDataSet.h"

// EjecutarCaptura and CapturarPField dereference this without a check, so the dialog must exist
// before either is called.
TCaptura *Captura = nullptr;

namespace {
bool gBoDobleClic = false;
QStringList gSlTitulos;          // the current lookup's titles
// The search text to go back to when the new one can't be a value of the column's type.
QString gStBusquedaAnterior;

void Mensaje(const QString &text) {
    Application().MessageBox(text, QCoreApplication::applicationName(), MB_OK);
}

// The search text as a value of the column's type; a text that is no such value raises EVariantError.
QVariant ComoTipoDelCampo(const QString &texto, const TField *field) {
    const TFieldType type = field->DataType();
    if (IsIntegerType(type)) return QVariant(qlonglong(VarToInt(texto)));
    if (IsFloatType(type)) return QVariant(double(VarToFloat(texto)));
    if (IsDateType(type)) return VarFromDateTime(VarToDateTime(texto));
    if (type == ftBoolean) return QVariant(VarToBool(texto));
    return texto;
}

// Tells EjecutarCaptura whether an added condition must begin with AND or with WHERE. Lines are
// compared in upper case, so "where" counts too.
bool TieneWhere(const QStringList &sql) {
    for (const QString &line : sql)
        if (UpperCase(line).contains("WHERE")) return true;
    return false;
}
}

TCaptura::TCaptura(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::Captura>()) {
    ui->setupUi(this);
    ui->BitBtnAceptar->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui->BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    ui->ZXDBQbe1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    ui->BitBtn3->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    ui->SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));

    CdsTmp = new VClientDataSet(this);
    CdsTmp->setObjectName("CdsTmp");
    CdsTmp->setProviderName("DtsPTemporal");
    CdsTmp->setCompany(0);
    CdsTmp->setVAuditFields(false);
    CdsTmp->AfterOpen = [this](TDataSet *dataSet) { CdsTmpAfterOpen(dataSet); };
    Datos1 = new TDataSource(this);
    Datos1->setObjectName("Datos1");
    Datos1->setDataSet(CdsTmp);
    connect(Datos1, &TDataSource::DataChange, this, &TCaptura::Datos1DataChange);
    ui->DBGrid1->setDataSource(Datos1);
    ui->ZNavegador1->setDataSource(Datos1);
    ui->edtBusqueda->installEventFilter(this);
    // Mouse events of an item view arrive at its viewports, so the filter goes on those of the
    // grid and of both headers, not on the grid widget.
    for (QWidget *part : PartesDelGrid())
        part->installEventFilter(this);
}

TCaptura::~TCaptura() = default;

void TCaptura::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // they must not start the lookup again.
    if (!event->spontaneous()) emit OnShow();
}

bool TCaptura::eventFilter(QObject *watched, QEvent *event) {
    // The filter sees the key before the edit does, so the text saved here is the one without the
    // new character.
    if (watched == ui->edtBusqueda && event->type() == QEvent::KeyPress) edtBusquedaKeyPress();
    if (event->type() == QEvent::MouseButtonDblClick && PartesDelGrid().contains(watched)
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        DBGrid1DblClick();
    return QDialog::eventFilter(watched, event);
}

QList<QWidget *> TCaptura::PartesDelGrid() const {
    const TZorbixDBgrid *grid = ui->DBGrid1;
    return {grid->viewport(), grid->horizontalHeader()->viewport(), grid->verticalHeader()->viewport()};
}

// A failure here (the query, the server) belongs to whoever asked for the lookup: the dialog
// closes and EjecutarCaptura raises it again.
void TCaptura::FormShow() {
    try {
        ui->ZXDBQbe1->setFlat(false);
        const TDateTime hoy = Date();
        ui->LblVersion->setText("Versión " + FormatDateTime("YY", hoy) + ".0 " + FormatDateTime("yyyy", hoy));
        // An empty condition fetches every row of the query; otherwise the user fills in criteria
        // first.
        if (FBoAbrir)
            ui->ZXDBQbe1->Zquery("");
        else
            ui->ZXDBQbe1->AbrirCriterios();
        // Must come after the query step, because the entries are read from the fields of CdsTmp.
        LlenarCampos();
        ui->CmbCampos->setCurrentIndex(0);
        // The dialog is reused, so the texts of the previous lookup have to go.
        ui->edtBusqueda->clear();
        ui->edtValor->clear();
    } catch (...) {
        FErrorAlMostrar = std::current_exception();
        // Queued, because the dialog is still being shown at this point; the rejection then
        // arrives once its event loop runs.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
}

// One entry per column: the field name as the code, the title (or the field name) as the text.
void TCaptura::LlenarCampos() {
    TZxCmbCodigo *campos = ui->CmbCampos;
    campos->clear();
    // Codes and texts are parallel lists: Buscar uses the combo's index to pick the code, so both
    // must be cleared and filled together.
    campos->Codigos().clear();
    const QList<TField *> fields = CdsTmp->Fields();
    for (int i = 0; i < fields.size(); ++i) {
        campos->Codigos().append(fields[i]->FieldName());
        // With two titles for three columns, the third entry falls back to its field name.
        const bool conTitulo = !gSlTitulos.isEmpty() && i < gSlTitulos.size();
        campos->addItem(conTitulo ? gSlTitulos[i] : fields[i]->FieldName());
    }
}

// Runs whenever CdsTmp opens. Titles are applied all or none: if their number differs from the
// number of columns, a message is shown and the columns keep their labels.
void TCaptura::CdsTmpAfterOpen(TDataSet *dataSet) {
    if (!gSlTitulos.isEmpty()) {
        if (gSlTitulos.size() != dataSet->FieldCount()) {
            Mensaje("[Error en TITULOS][Falta definicion de titulos]");
        } else {
            for (int i = 0; i < dataSet->FieldCount(); ++i) dataSet->FieldByNumber(i)->setDisplayLabel(gSlTitulos[i]);
        }
    }
    // A change of size makes the grid lay its columns out again, with the new titles.
    TZorbixDBgrid *grid = ui->DBGrid1;
    grid->resize(grid->width() + 1, grid->height());
    grid->resize(grid->width() - 1, grid->height());
}

void TCaptura::Datos1DataChange(TField *) {
    // Acceptance reads the current row, so the button is enabled only while there is one.
    ui->BitBtnAceptar->setEnabled(CdsTmp->Active() && !CdsTmp->IsEmpty());
}

// Appends one value per variable, in the same order, so FValores must be empty on entry;
// EjecutarCaptura clears it. Names are trimmed and put in upper case first: " codigo " becomes
// "CODIGO".
void TCaptura::Aceptar() {
    for (int i = 0; i < FVariables.size(); ++i) {
        const QString nombre = Trim(UpperCase(FVariables[i]));
        if (nombre.isEmpty()) {
            Mensaje("[Error en VARIABLES][Linea (" + IntToStr(i + 1) + ") vacia ]");
            return;
        }
        FVariables[i] = nombre;
        FValores.append(CdsTmp->FieldByName(nombre)->AsString());
    }
}

// The modal result OK is already set by the button: the dialog closes as accepted whatever happens here.
void TCaptura::BitBtnAceptarClick() {
    Application().Protect([this] { Aceptar(); });
}

// Closing gives the modal result Cancel; the flag tells EjecutarCaptura that a row was chosen.
void TCaptura::DBGrid1DblClick() {
    Application().Protect([this] {
        // A double click also arrives from the titles or the empty area, so there may be no row to
        // take.
        if (!CdsTmp->Active() || CdsTmp->IsEmpty()) return;
        Aceptar();
        close();
        // Set last: if reading the values raises, the flag stays false and the double click
        // doesn't count as a choice.
        gBoDobleClic = true;
    });
}

// A text typed for one column may not suit the type of the next, so both edits start empty.
void TCaptura::CmbCamposClick() {
    ui->edtBusqueda->clear();
    ui->edtValor->clear();
}

void TCaptura::edtBusquedaKeyPress() {
    gStBusquedaAnterior = ui->edtBusqueda->text();
}

void TCaptura::edtBusquedaChange() {
    Application().Protect([this] { Buscar(ui->edtBusqueda->text()); });
}

void TCaptura::Buscar(const QString &texto) {
    // value() gives an empty string for an index out of range, such as -1 with nothing selected,
    // and the next line then gives up.
    const QString campo = ui->CmbCampos->Codigos().value(ui->CmbCampos->currentIndex());
    if (texto.isEmpty() || campo.isEmpty() || !CdsTmp->Active()) return;
    QVariant valor;
    try {
        valor = ComoTipoDelCampo(texto, CdsTmp->FieldByName(campo));
    } catch (const EVariantError &) {
        // On an integer column, typing "x" after "12" gives "12x", which fails, and the edit
        // returns to "12".
        ui->edtBusqueda->setText(gStBusquedaAnterior);   // searches again with the text before the key
        ui->edtValor->clear();
        return;
    }
    CdsTmp->Locate(campo, valor, TDataSet::loCaseInsensitive | TDataSet::loPartialKey);
}

void TCaptura::SpeedButton1Click() {
    // No key press precedes this change, so the text to fall back to has to be saved here.
    gStBusquedaAnterior = ui->edtBusqueda->text();
    ui->edtBusqueda->setText(ui->edtValor->text());
}

bool EjecutarCaptura(TCustomRemoteServer *pRemoteServer, const QStringList &pSql, const QStringList &pVariables,
                     QStringList &pValores, const QStringList &pTitulos, const QString &pTitulo) {
    TCaptura &captura = *Captura;
    Ui::Captura &ui = *captura.ui;
    bool result = false;
    // Left over from an earlier double click, the flag would turn a later Cancel into a choice.
    gBoDobleClic = false;
    captura.FVariables.clear();
    captura.FValores.clear();
    captura.FErrorAlMostrar = nullptr;

    captura.FVariables = pVariables;
    captura.setWindowTitle(pTitulo);
    captura.CdsTmp->setRemoteServer(pRemoteServer);
    captura.CdsTmp->setCommandText(QString());
    QString sql;
    for (const QString &line : pSql) sql += line + "\r\n";
    captura.CdsTmp->setCommandText(sql);
    ui.ZXDBQbe1->SetDataset(captura.CdsTmp);
    // Must be set before the query opens, since CdsTmpAfterOpen reads the titles.
    gSlTitulos = pTitulos;

    const bool conWhere = TieneWhere(pSql);
    ui.ZXDBQbe1->setTag(conWhere ? 1 : 0);
    if (Trim(FormatSettings().ShortDateFormat).isEmpty()) FormatSettings().ShortDateFormat = "dd/MM/yyyy";
    ui.ZXDBQbe1->setFormatoFecha(FormatSettings().ShortDateFormat);
    ui.ZXDBQbe1->setOpcionCaptura(true);
    ui.ZXDBQbe1->Inicializar(false);
    // A condition that is never true gives the columns without fetching rows. It continues an
    // existing WHERE with AND, or else starts one.
    ui.ZXDBQbe1->Zquery(conWhere ? " AND 1=0" : " WHERE 1=0");

    ui.DBGrid1->setEnabled(true);
    const int modalResult = Application().ExecModal(&captura);
    // FormShow's failure ended the dialog with a rejection, so it has to be checked before the
    // result is read as a plain Cancel. The exchange empties the member while raising the failure
    // to the caller.
    if (captura.FErrorAlMostrar) {
        captura.CdsTmp->Close();
        std::rethrow_exception(std::exchange(captura.FErrorAlMostrar, nullptr));
    }
    result = modalResult == mrOk || gBoDobleClic;
    // With no values collected, as after Cancel, the caller's list stays as it was.
    if (!captura.FValores.isEmpty()) pValores = captura.FValores;
    captura.CdsTmp->Close();
    return result;
}

bool CapturarPField(TZPField *pField) {
    // Set before the call because FormShow reads it while the dialog opens; EjecutarCaptura
    // doesn't change it.
    Captura->FBoAbrir = pField->Tag() == 0;
    return EjecutarCaptura(pField->RemoteServer(), pField->SQL(), pField->Variables(), pField->Valores(),
                           pField->Titulos(), pField->Titulo());
}
