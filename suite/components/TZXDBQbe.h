#pragma once
// The suite's query-by-example button. Bound to a client data set, it reopens the data set with the
// data set's own command text plus a condition; its click opens a criteria window (one row per field:
// an operator and a value) and reruns the query with the criteria entered there. Typed values reach
// the server only as bound parameters (QBE_1, QBE_2, ...); field names come only from the data set's
// own fields, operators only from the button's own list.
#include <QPointer>
#include <QPushButton>
#include <QVariant>
#include <QVector>
#include "platform/db/DBClient.h"

class TZXDBQbe : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
    Q_PROPERTY(QString FormatoFecha READ FormatoFecha WRITE setFormatoFecha)
    Q_PROPERTY(bool OpcionCaptura READ OpcionCaptura WRITE setOpcionCaptura)
public:
    // One row of the criteria window; an empty value leaves the field out.
    struct TCriterio {
        QString Campo;
        int Operador = 0;   // =, <>, >, >=, <, <=, then for text only: begins with, contains
        QString Valor;
    };

    explicit TZXDBQbe(QWidget *parent = nullptr);

    // The data set's command text at this call is the query the conditions are added to.
    void SetDataset(TClientDataSet *dataSet);
    // Forgets the criteria entered so far; with pAbrir the query is run for all rows.
    void Inicializar(bool pAbrir);
    // Reopens the data set with its query plus pCondicion, a text the program gives
    // (" WHERE 1=0" opens it with its fields and no row).
    void Zquery(const QString &pCondicion);
    // What the click does: the criteria window, then the query with its criteria. A value that does
    // not convert to its field's type is shown and the window stays; a failure of the query is left
    // to the caller.
    void AbrirCriterios();

    // 0: the query has no WHERE clause of its own, so the first criterion opens one.
    int Tag() const { return FTag; }
    void setTag(int tag) { FTag = tag; }
    // How dates are typed in the criteria window; blank: the process's short date format.
    QString FormatoFecha() const { return FFormatoFecha; }
    void setFormatoFecha(const QString &format) { FFormatoFecha = format; }
    // Set by lookup dialogs; the button works the same way for them.
    bool OpcionCaptura() const { return FOpcionCaptura; }
    void setOpcionCaptura(bool value) { FOpcionCaptura = value; }

private slots:
    void Click();

private:
    struct TOperador {
        QString Texto;             // as the criteria window offers it
        QString SQL;
        QString Prefijo, Sufijo;   // wrapped around the value (LIKE patterns)
        bool SoloTexto = false;
    };
    struct TValor {
        QString Parametro;
        TFieldType Tipo;
        QVariant Valor;
    };
    struct TCondicion {
        QString Texto;
        QVector<TValor> Valores;
    };
    static const QVector<TOperador> &Operadores();
    static bool Admite(const TField *field, const TOperador &op);
    TCondicion ConstruirCondicion(const QVector<TCriterio> &criterios) const;
    TValor ValorDelCriterio(const TField *field, const TOperador &op, const QString &valor) const;
    QList<TField *> CamposConsultables() const;
    void Abrir(const TCondicion &condicion);

    QPointer<TClientDataSet> FDataSet;
    QString FSQLBase;
    QVector<TCriterio> FCriterios;
    int FTag = 0;
    QString FFormatoFecha;
    bool FOpcionCaptura = false;
};
