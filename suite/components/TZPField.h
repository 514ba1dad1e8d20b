#pragma once
// The suite's lookup button: a flat button that carries what a lookup dialog needs (the query lines,
// the columns whose values come back, the column titles and the caption) and receives the chosen
// row's values. The click itself is bound by the form that holds the button.
#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include "platform/db/RemoteServer.h"

class TZPField : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QStringList SQL READ SQL WRITE setSQL)
    Q_PROPERTY(QStringList Variables READ Variables WRITE setVariables)
    Q_PROPERTY(QStringList Valores READ Valores WRITE setValores)
    Q_PROPERTY(QStringList Titulos READ Titulos WRITE setTitulos)
    Q_PROPERTY(QString Titulo READ Titulo WRITE setTitulo)
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
    Q_PROPERTY(QString DataBaseName READ DataBaseName WRITE setDataBaseName)
    Q_PROPERTY(TCustomRemoteServer *RemoteServer READ RemoteServer WRITE setRemoteServer)
public:
    explicit TZPField(QWidget *parent = nullptr);

    const QStringList &SQL() const { return FSQL; }
    void setSQL(const QStringList &lines) { FSQL = lines; }
    const QStringList &Variables() const { return FVariables; }
    void setVariables(const QStringList &names) { FVariables = names; }
    // The lookup fills the chosen row's values in place, one per line of Variables.
    const QStringList &Valores() const { return FValores; }
    QStringList &Valores() { return FValores; }
    void setValores(const QStringList &values) { FValores = values; }
    const QStringList &Titulos() const { return FTitulos; }
    void setTitulos(const QStringList &titles) { FTitulos = titles; }
    QString Titulo() const { return FTitulo; }
    void setTitulo(const QString &title) { FTitulo = title; }
    int Tag() const { return FTag; }
    void setTag(int tag) { FTag = tag; }
    QString DataBaseName() const { return FDataBaseName; }
    void setDataBaseName(const QString &name) { FDataBaseName = name; }

    // The connection set on the button; without one, the connection of the form that holds it.
    TCustomRemoteServer *RemoteServer() const;
    void setRemoteServer(TCustomRemoteServer *server) { FRemoteServer = server; }

private:
    TCustomRemoteServer *ConexionDeLaForma() const;

    QStringList FSQL;
    QStringList FVariables;
    QStringList FValores;
    QStringList FTitulos;
    QString FTitulo;
    int FTag = 0;
    QString FDataBaseName;
    QPointer<TCustomRemoteServer> FRemoteServer;
};
