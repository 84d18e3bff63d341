// The steps of the menu "Ćwiczenie", in its order.

#include "board/step.h"
#include "board/step_czytanie.h"
#include "board/step_powtarzanie.h"
#include "board/step_skladanie.h"
#include "board/step_wskazywanie.h"

// Makes the steps in menu order, all on the same board. Other steps fall back to the first one
// when the voice is off, so it must work without it.
std::vector<std::unique_ptr<Step>> makeSteps(Board &board)
{
    std::vector<std::unique_ptr<Step>> steps;
    steps.push_back(std::make_unique<PowtarzanieStep>(board));
    steps.push_back(std::make_unique<WskazywanieStep>(board));
    steps.push_back(std::make_unique<CzytanieStep>(board));
    steps.push_back(std::make_unique<SkladanieStep>(board));
    return steps;
}
