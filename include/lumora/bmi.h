// Lumora behind the Basic Model Interface 2.0: lumora::LumoraBmi, a bmi::Bmi
// (the reference <bmi.hxx>'s class or Lumora's own declaration of it, as
// lumora/bmi_build.h records), and the constants BMI_SUCCESS, BMI_FAILURE
// and MAX_* in namespace bmi.
#pragma once

#include "bmi/lumora_bmi.h"
