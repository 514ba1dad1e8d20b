/*
 * Reruns a client data set's query with a condition added to its text. SetDataset keeps the
 * command text as the base and Abrir starts from that base again, so a new condition replaces the
 * last one instead of piling up. A click reaches AbrirCriterios, which gathers criteria from the
 * window, has ConstruirCondicion turn them into text and bound values, and hands both to Abrir.
 * SetDataset must come first, since Abrir throws without a data set.
 */
#include "suite/components/TZXDBQbe.h"
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <algorithm>
#include "platform/rtl/Variants.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

// A position in this list is what TCriterio::Operador stores and what the criteria window's combo
// index means. The text-only entries must stay last: a numeric field's combo leaves them out, and
// its remaining indexes still match, so 3 is ">=" for every field.
const QVector<TZXDBQbe::TOperador> &TZXDBQbe::Operadores() {
    static const QVector<TOperador> operadores = {
        {"=", "=", "", "", false},   {"<>", "<>", "", "", false}, {">", ">", "", "", false},
        {">=", ">=", "", "", false}, {"<", "<", "", "", false},   {"<=", "<=", "", "", false},
        {"Empieza por", "LIKE", "", "%", true}, {"Contiene", "LIKE", "%", "%", true},
    };
    return operadores;
}

// LIKE compares text: numbers and dates are compared by value only.
bool TZXDBQbe::Admite(const TField *field, const TOperador &op) {
    return !op.SoloTexto || IsTextType(field->DataType());
}

TZXDBQbe::TZXDBQbe(QWidget *parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, &TZXDBQbe::Click);
}

// The base text is read here only. Called again after a query, it would take in the condition that
// query added.
void TZXDBQbe::SetDataset(TClientDataSet *dataSet) {
    FDataSet = dataSet;
    FSQLBase = dataSet ? dataSet->CommandText() : QString();
}

void TZXDBQbe::Inicializar(bool pAbrir) {
    FCriterios.clear();
    if (pAbrir) Zquery("");
}

void TZXDBQbe::Zquery(const QString &pCondicion) {
    Abrir(TCondicion{pCondicion, {}});
}

void TZXDBQbe::Abrir(const TCondicion &condicion) {
    if (!FDataSet) throw Exception("Query By Example sin conjunto de datos");
    // Closed before its text changes; the values are bound after the new text is set and before
    // Open, so the query runs with them.
    FDataSet->Close();
    FDataSet->setCommandText(FSQLBase + condicion.Texto);
    for (const TValor &valor : condicion.Valores) {
        TParam *param = FDataSet->Params().ParamByName(valor.Parametro);
        param->setDataType(valor.Tipo);
        param->setValue(valor.Valor);
    }
    FDataSet->Open();
}

// Only plain identifiers go into the statement's text; any other column can't be queried by example.
QList<TField *> TZXDBQbe::CamposConsultables() const {
    static const QRegularExpression identifier("^[A-Za-z_][A-Za-z0-9_]*$");
    QList<TField *> fields;
    if (!FDataSet) return fields;
    for (TField *field : FDataSet->Fields())
        if (identifier.match(field->FieldName()).hasMatch()) fields << field;
    return fields;
}

// Converts typed text into the value to bind, leaving the parameter name for the caller to fill
// in. A LIKE operator wraps the text, so "Contiene" with "ana" gives "%ana%". Dates are read in
// FFormatoFecha when it is set. Text that does not convert raises the error that AbrirCriterios
// catches.
TZXDBQbe::TValor TZXDBQbe::ValorDelCriterio(const TField *field, const TOperador &op, const QString &valor) const {
    if (op.SoloTexto) return {QString(), ftString, op.Prefijo + valor + op.Sufijo};
    if (IsDateType(field->DataType())) {
        TFormatSettings fs = FormatSettings();
        if (!Trim(FFormatoFecha).isEmpty()) fs.ShortDateFormat = FFormatoFecha;
        return {QString(), ftDate, ConvertToFieldType(VarFromDateTime(StrToDate(valor, fs)), ftDate)};
    }
    if (IsTextType(field->DataType())) return {QString(), ftString, valor};
    return {QString(), field->DataType(), ConvertToFieldType(valor, field->DataType())};
}

// " WHERE" (or " AND" after the query's own WHERE, as Tag tells) for the first criterion, " AND" for
// the rest; each value is a parameter of its own.
TZXDBQbe::TCondicion TZXDBQbe::ConstruirCondicion(const QVector<TCriterio> &criterios) const {
    TCondicion condicion;
    const QList<TField *> campos = CamposConsultables();
    for (const TCriterio &criterio : criterios) {
        const QString valor = Trim(criterio.Valor);
        if (valor.isEmpty() || criterio.Operador < 0 || criterio.Operador >= Operadores().size()) continue;
        const auto field = std::find_if(campos.begin(), campos.end(), [&](TField *f) {
            return f->FieldName().compare(criterio.Campo, Qt::CaseInsensitive) == 0;
        });
        if (field == campos.end()) continue;
        const TOperador &op = Operadores()[criterio.Operador];
        if (!Admite(*field, op)) continue;
        TValor parametro = ValorDelCriterio(*field, op, valor);
        // Numbered by the values accepted so far, so skipped criteria leave no gaps in the names.
        parametro.Parametro = "QBE_" + IntToStr(condicion.Valores.size() + 1);
        const bool primero = condicion.Valores.isEmpty() && FTag == 0;
        condicion.Texto += (primero ? " WHERE " : " AND ") + (*field)->FieldName() + " " + op.SQL + " :" +
                           parametro.Parametro;
        condicion.Valores << parametro;
    }
    return condicion;
}

void TZXDBQbe::AbrirCriterios() {
    if (!FDataSet) return;
    QDialog ventana(window());
    ventana.setObjectName("FrmCriteriosQbe");
    ventana.setWindowTitle(Trim(text()));
    auto *rejilla = new QGridLayout;
    const QList<TField *> campos = CamposConsultables();
    // Both lists run parallel to campos: index fila is the same field in all three, which the
    // reading loop below relies on.
    QVector<QComboBox *> operadores;
    QVector<QLineEdit *> valores;
    for (int fila = 0; fila < campos.size(); ++fila) {
        TField *field = campos[fila];
        const auto previo = std::find_if(FCriterios.begin(), FCriterios.end(), [&](const TCriterio &c) {
            return c.Campo.compare(field->FieldName(), Qt::CaseInsensitive) == 0;
        });
        auto *operador = new QComboBox;
        operador->setObjectName("Operador_" + field->FieldName());
        for (const TOperador &op : Operadores())
            if (Admite(field, op)) operador->addItem(op.Texto);
        auto *valor = new QLineEdit;
        valor->setObjectName("Valor_" + field->FieldName());
        if (IsDateType(field->DataType())) valor->setPlaceholderText(FFormatoFecha);
        if (previo != FCriterios.end()) {
            operador->setCurrentIndex(previo->Operador);
            valor->setText(previo->Valor);
        }
        rejilla->addWidget(new QLabel(field->DisplayLabel()), fila, 0);
        rejilla->addWidget(operador, fila, 1);
        rejilla->addWidget(valor, fila, 2);
        operadores << operador;
        valores << valor;
    }
    auto *contenido = new QWidget;
    contenido->setLayout(rejilla);
    auto *desplazable = new QScrollArea;
    desplazable->setWidgetResizable(true);
    desplazable->setWidget(contenido);
    auto *botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(botones, &QDialogButtonBox::accepted, &ventana, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, &ventana, &QDialog::reject);
    auto *columna = new QVBoxLayout(&ventana);
    columna->addWidget(desplazable);
    columna->addWidget(botones);
    ventana.resize(520, 360);

    // A mistyped value is the user's to correct: the window comes back with what was entered.
    QVector<TCriterio> criterios;
    TCondicion condicion;
    for (;;) {
        // Cancelling leaves the data set and the remembered criteria as they were.
        if (Application().ExecModal(&ventana) != mrOk) return;
        criterios.clear();
        for (int fila = 0; fila < campos.size(); ++fila)
            criterios << TCriterio{campos[fila]->FieldName(), operadores[fila]->currentIndex(), valores[fila]->text()};
        try {
            condicion = ConstruirCondicion(criterios);
            break;
        } catch (const EConvertError &error) {
            Application().ShowException(error.Message());
        }
    }
    Abrir(condicion);
    // Stored only once the query has opened, so after a failure the next window shows the criteria
    // of the last one that worked.
    FCriterios = criterios;
}

void TZXDBQbe::Click() {
    Application().Protect([this] { AbrirCriterios(); });
}
