#pragma once
// One support data module over an empty installation root, for the library's pure utilities.
#include <QTemporaryDir>
#include <memory>
#include "support/UGnLibre.h"

class TSupportFixture {
public:
    TSupportFixture()
    {
        qputenv("ZORBIX_HOME", FHome.path().toLocal8Bit());
        FLib = std::make_unique<TDtmGnLibre>();
    }
    TDtmGnLibre &Lib() { return *FLib; }
private:
    QTemporaryDir FHome;
    std::unique_ptr<TDtmGnLibre> FLib;
};
