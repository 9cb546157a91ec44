// Placeholder until the generated tables land.
#include "ClipTable.h"
// Initialisers follow the field order mReserved, mEndValue, mInvStep, mCount, mData. They give the
// step 142.143f and the count 200, and the empty braces zero all 200 entries.
const ClipTable kModel3PositiveTable = {0.0f, 0.0f, 142.143f, 200, {}};
const ClipTable kModel3NegativeTable = {0.0f, 0.0f, 142.143f, 200, {}};
const ClipTable kModel1PositiveTable = {0.0f, 0.0f, 142.143f, 200, {}};
const ClipTable kModel1NegativeTable = {0.0f, 0.0f, 142.143f, 200, {}};
const ClipTable kModel2PositiveTable = {0.0f, 0.0f, 142.143f, 200, {}};
const ClipTable kModel2NegativeTable = {0.0f, 0.0f, 142.143f, 200, {}};
const ClipTable kModel0APositiveTable = {0.0f, 0.0f, 142.143f, 200, {}};
const ClipTable kModel0ANegativeTable = {0.0f, 0.0f, 142.143f, 200, {}};
const ClipTable kModel0BPositiveTable = {0.0f, 0.0f, 142.143f, 200, {}};
const ClipTable kModel0BNegativeTable = {0.0f, 0.0f, 142.143f, 200, {}};
