/*
 * Registers a factory for the component during static initialisation, so the registry can create
 * it by class name.
 */
#include "suite/components/TZNotas.h"
#include "platform/rtl/FormReader.h"

TZNotas::TZNotas(QObject *owner) : QObject(owner) {}

namespace {
const bool Registered = [] {
    TComponentRegistry::Instance().Register(QStringLiteral("TZNotas"),
                                            [](QObject *owner) { return new TZNotas(owner); });
    return true;
}();
}   // namespace
