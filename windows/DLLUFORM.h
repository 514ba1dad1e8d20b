#pragma once
// The suite's lookup dialog: shows a query's rows (served by the application server), lets the user
// find a row by incremental search, by a typed value or by example, and returns the chosen row's values.
#include <QDialog>
#include <QStringList>
#include <exception>
#include <memory>

namespace Ui { class Captura; }
class TCustomRemoteServer;
class TDataSource;
class TDataSet;
class TField;
class TZPField;
class VClientDataSet;

class TCaptura : public QDialog {
    Q_OBJECT
public:
    explicit TCaptura(QWidget *owner);
    ~TCaptura() override;

    VClientDataSet *CdsTmp = nullptr;
    TDataSource *Datos1 = nullptr;

signals:
    void OnShow();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:            // bound by the <connections> of DLLUFORM.ui
    void FormShow();
    void BitBtnAceptarClick();
    void CmbCamposClick();
    void edtBusquedaChange();
    void SpeedButton1Click();

private:
    friend bool EjecutarCaptura(TCustomRemoteServer *, const QStringList &, const QStringList &, QStringList &,
                                const QStringList &, const QString &);
    friend bool CapturarPField(TZPField *);

    // The grid's double click, wherever it lands: on a row, below the last one, on the titles or
    // on the indicator column.
    void DBGrid1DblClick();
    QList<QWidget *> PartesDelGrid() const;
    void Datos1DataChange(TField *field);
    void CdsTmpAfterOpen(TDataSet *dataSet);
    void edtBusquedaKeyPress();
    void Aceptar();
    void LlenarCampos();
    void Buscar(const QString &texto);

    std::unique_ptr<Ui::Captura> ui;
    bool FBoAbrir = false;
    QStringList FValores;
    QStringList FVariables;
    std::exception_ptr FErrorAlMostrar;   // a failure while showing, handed on to the lookup's caller
};

// The module's one lookup dialog; made at module open, freed at module close.
extern TCaptura *Captura;

// Runs a lookup on Captura: true when the user chose a row, whose values then replace pValores.
bool EjecutarCaptura(TCustomRemoteServer *pRemoteServer, const QStringList &pSql, const QStringList &pVariables,
                     QStringList &pValores, const QStringList &pTitulos, const QString &pTitulo);
// The lookup of a lookup button: with Tag 0 it opens with all rows, else with the query by example.
bool CapturarPField(TZPField *pField);
