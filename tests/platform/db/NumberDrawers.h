#pragma once
// Record numbers drawn on a connection of its own, in a thread of its own, the two ways the system
// draws them, and other work run in a thread beside them.
#include <QThread>
#include <functional>
#include "platform/db/ADSql.h"
#include "platform/db/RunningNumbers.h"
#include "platform/rtl/SysUtils.h"

inline const TRunningNumberKey FlagsKey{1, "GN_DLOGF", "RMT_FLAG"};

// Draws numbers on a connection of its own, in a thread of its own.
class TDrawer : public QThread {
public:
    enum TWay { LibraryQuery, ServerTransaction };
    TDrawer(QStringList params, TWay way, int count) : FParams(std::move(params)), FWay(way), FCount(count) {}
    QList<int> Numbers;
    QString Failure;

protected:
    void run() override {
        try {
            TADConnection connection;
            connection.setParams(FParams);
            connection.Open();
            TADQuery query;
            query.setConnection(&connection);
            for (int i = 0; i < FCount; ++i)
                Numbers << (FWay == LibraryQuery ? DrawRunningNumber(query, FlagsKey) : InServerTransaction(connection));
        } catch (const Exception &e) {
            Failure = e.Message();
        }
    }

private:
    static int InServerTransaction(TADConnection &connection) {
        TSqlBackend &backend = *connection.Backend();
        backend.StartWriteTransaction();
        const int number = NextRunningNumber(backend, FlagsKey);
        backend.Commit();
        return number;
    }
    QStringList FParams;
    TWay FWay;
    int FCount;
};

class TTask : public QThread {
public:
    explicit TTask(std::function<void()> work) : FWork(std::move(work)) {}
    QString Failure;

protected:
    void run() override {
        try {
            FWork();
        } catch (const Exception &e) {
            Failure = e.Message();
        }
    }

private:
    std::function<void()> FWork;
};
