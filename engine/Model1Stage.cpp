// Placeholder until the sixth-order coefficients land.
#include "ShaperStage.h"
void Model1Stage::UpdateCoefficients(double, double, double, double) noexcept { mA[0] = 1.0; }
