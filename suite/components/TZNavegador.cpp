/*
 * Moves the cursor of the bound data set and keeps the buttons in step with where it stands. A
 * click goes through Move, which runs one cursor step on the source's data set, and the source's
 * DataChange signal then brings control back to UpdateButtons. The source is held in a QPointer,
 * so once it is destroyed Move finds no data set and does nothing.
 */
#include "suite/components/TZNavegador.h"
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include "platform/db/DB.h"
#include "platform/ui/Forms.h"

TZNavegador::TZNavegador(QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BtnFirst = AddButton("BtnFirst", QStyle::SP_MediaSkipBackward);
    BtnPrior = AddButton("BtnPrior", QStyle::SP_MediaSeekBackward);
    BtnNext = AddButton("BtnNext", QStyle::SP_MediaSeekForward);
    BtnLast = AddButton("BtnLast", QStyle::SP_MediaSkipForward);
    connect(BtnFirst, &QToolButton::clicked, this, [this] { Move([](TDataSet *ds) { ds->First(); }); });
    connect(BtnPrior, &QToolButton::clicked, this, [this] { Move([](TDataSet *ds) { ds->Prior(); }); });
    connect(BtnNext, &QToolButton::clicked, this, [this] { Move([](TDataSet *ds) { ds->Next(); }); });
    connect(BtnLast, &QToolButton::clicked, this, [this] { Move([](TDataSet *ds) { ds->Last(); }); });
    UpdateButtons();
}

QToolButton *TZNavegador::AddButton(const QString &name, int icon) {
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout()->addWidget(button);
    return button;
}

// The old connection goes first, otherwise the previous source would still refresh the buttons. A
// null source is accepted: nothing is connected and the buttons end up disabled.
void TZNavegador::setDataSource(TDataSource *source) {
    disconnect(FConnection);
    FDataSource = source;
    if (source) FConnection = connect(source, &TDataSource::DataChange, this, &TZNavegador::UpdateButtons);
    UpdateButtons();
}

void TZNavegador::Move(void (*step)(TDataSet *)) {
    TDataSet *dataSet = FDataSource ? FDataSource->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active()) return;
    Application().Protect([&] { step(dataSet); });
}

// As the cursor allows: nothing before the first row, nothing after the last.
void TZNavegador::UpdateButtons() {
    TDataSet *dataSet = FDataSource ? FDataSource->DataSet() : nullptr;
    const bool active = dataSet && dataSet->Active() && !dataSet->IsEmpty();
    // RecNo counts from 1. With 5 rows, record 1 disables first and prior, and record 5 disables
    // next and last; a single row disables them all, as does a closed or empty data set.
    const bool atFirst = !active || dataSet->RecNo() <= 1;
    const bool atLast = !active || dataSet->RecNo() >= dataSet->RecordCount();
    BtnFirst->setEnabled(!atFirst);
    BtnPrior->setEnabled(!atFirst);
    BtnNext->setEnabled(!atLast);
    BtnLast->setEnabled(!atLast);
}
