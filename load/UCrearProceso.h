#pragma once
// The module's four objects: made at open, in the order each needs the ones before it, and
// released at close in the reverse order. All of them belong to the application object.

class TFrmFormaProcesos;

// The load form as the open entries return its window and the resize entries reach it.
extern TFrmFormaProcesos *FrmFormaProceso;

void CrearFormas();
// Frees whichever of the four objects exist, the load form after running its close handling.
void LiberarFormas();
