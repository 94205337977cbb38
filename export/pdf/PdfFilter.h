#pragma once
// The PDF document filter and its encoders.
#include "export/pdf/Encoders.h"
