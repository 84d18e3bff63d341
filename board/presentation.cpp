#include "app/u_operacje.h"

void TFOperacje::P1MouseDown(QObject *, Qt::MouseButton) {}
void TFOperacje::PFullMouseDown(QObject *, Qt::MouseButton) {}
void TFOperacje::Timer1Timer() {}
void TFOperacje::BReplayClick() {}
void TFOperacje::TimerBReplayTimer() {}
void TFOperacje::HideTiles() {}
void TFOperacje::ShowTiles() {}
void TFOperacje::LockMenu() {}
void TFOperacje::UnlockMenu() {}
