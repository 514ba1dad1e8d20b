/*
 * Passes the owner to the platform base classes, nothing more.
 */
#include "suite/components/VQuery.h"

VDatabase::VDatabase(QObject *owner) : TADConnection(owner) {}

VQuery::VQuery(QObject *owner) : TADQuery(owner) {}
