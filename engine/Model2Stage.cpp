// Placeholder until the fifth-order coefficients land.
#include "ShaperStage.h"
void Model2Stage::UpdateCoefficients(double, double, double, double) noexcept { mA[0] = 1.0; }
