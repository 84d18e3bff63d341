#include "app/u_operacje.h"

void TFOperacje::WczytajKafelki() {}
void TFOperacje::UpperCaseTiles() {}
void TFOperacje::RestoreTileCaptions() {}
void TFOperacje::FormKeyPress(QObject *, QChar) {}
