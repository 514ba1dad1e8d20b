#pragma once
// Registers the data-access component classes (VClientDataSet, TClientDataSet, TDataSource, VQuery,
// VDatabase, TADQuery, VDCOMConnection) and their loaders with the form reader's registry.
// Calling it again does nothing.
void RegisterDataComponents();
