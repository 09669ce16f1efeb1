/*
 * Builds the table of variables the model offers to a coupler. Three constexpr helpers make the
 * entries, and the helper used settles where a value comes from: a column of the .tab line, a
 * column of the .da1 line, or a forcing field alone. LumoraBmi::Initialize walks the table through
 * bmi_variables(), keeps the entries of the run's kind of mode and points its slots at them.
 */
#include "bmi/bmi_variables.h"

#include <array>

#include "lumora/lumora.h"

namespace lumora {

// The 0 for an unknown grid is what LumoraBmi::check_grid tests for, and the other sizes set the
// length of a variable's block of values, so a new grid needs its case here.
int bmi_grid_size(int grid) {
  switch (grid) {
    case kScalarGrid:
      return 1;
    case kClassGrid:
      return kClassCount;
    case kBedGrid:
      return kBedRows;
    default:
      return 0;
  }
}

namespace {

// A .tab quantity: its units and kind are its column's.
constexpr BmiVariable output(std::string_view name, std::string_view tab_column,
                             int grid = kScalarGrid, BmiForcing forcing = BmiForcing::none,
                             bool stress_modes = true, bool hydro_modes = true) {
  // The lookup runs at compile time, because kVariables is constexpr: a null result for a misspelt
  // column could not be dereferenced there and would stop the build.
  const auto* column = column_of(kCohesiveColumns, tab_column);
  return {name,         column->udunits, grid,        column->integer, tab_column, {}, forcing,
          stress_modes, hydro_modes};
}

// A .da1 quantity, of the hydrodynamic modes.
constexpr BmiVariable boundary_layer(std::string_view name, std::string_view da1_column) {
  const auto* column = column_of(kDa1Columns, da1_column);
  return {name, column->udunits, kScalarGrid, column->integer, {}, da1_column, BmiForcing::none,
          false, true};
}

// A value of the hydrodynamic data line that a coupler sets.
constexpr BmiVariable hydro_forcing(std::string_view name, std::string_view units,
                                    BmiForcing forcing) {
  // Both column names stay empty, which leaves the slot's column at -1. LumoraBmi::show() then
  // reads the value from the current hydrodynamic data line, and GetOutputVarNames() leaves the
  // name out.
  return {name, units, kScalarGrid, false, {}, {}, forcing, false, true};
}

// Slots are looked up by name and the first match wins, so two entries may share a name only if
// their mode flags do not overlap, as the two shear stress entries do.
constexpr std::array kVariables = {
    // The bed shear stress: the forcing of the stress modes, the boundary
    // layer's result in the hydrodynamic ones.
    output("sea_bottom_water__magnitude_of_shear_stress", "TauCWS", kScalarGrid,
           BmiForcing::taucws, true, false),
    output("sea_bottom_water__magnitude_of_shear_stress", "TauCWS", kScalarGrid, BmiForcing::none,
           false, true),
    output("sea_bottom_water__magnitude_of_effective_shear_stress", "Tau0eff"),
    output("sea_water_sediment~suspended__mass_concentration", "tconc"),
    output("sea_bottom_surface__elevation", "z"),
    output("sea_bottom_surface__lowering_in_time_step", "dz"),
    output("sea_bottom_sediment__erosion_mass_flux", "edrate"),
    output("sea_water_sediment~suspended~measured__mass_concentration", "SSCmeasured"),
    output("model_data_line__error_code", "Error"),
    output("sea_water_sediment~suspended~settling_class__mass_concentration", "c1", kClassGrid),
    output("sea_bottom_sediment_layer__depth_below_surface", "z1", kBedGrid),
    output("sea_bottom_sediment_layer__critical_erosion_shear_stress", "Te1", kBedGrid),
    output("sea_bottom_sediment_layer__dry_bulk_density", "r1", kBedGrid),
    boundary_layer("sea_bottom_water__shear_velocity", "USTCWS"),
    boundary_layer("sea_bottom_water_wave__orbital_velocity_amplitude", "UB"),
    boundary_layer("sea_bottom_water__wave_current_friction_factor", "FCW"),
    boundary_layer("sea_water_flow__speed_at_1_m_above_bed", "U100"),
    boundary_layer("sea_bottom_surface__roughness_length", "Z0"),
    boundary_layer("sea_water_sediment~suspended__mass_transport_rate_per_unit_width", "SEDM"),
    hydro_forcing("sea_water__depth", "m", BmiForcing::d),
    hydro_forcing("sea_water_flow__speed", "m s-1", BmiForcing::uz),
    hydro_forcing("sea_water_flow__azimuth_angle_of_velocity", "degree", BmiForcing::cdir),
    hydro_forcing("sea_surface_water_wave__height", "m", BmiForcing::ht),
    hydro_forcing("sea_surface_water_wave__period", "s", BmiForcing::per),
    hydro_forcing("sea_surface_water_wave__azimuth_angle_of_propagation", "degree",
                  BmiForcing::wdir),
};

}  // namespace

// The array has static storage, so pointers to its entries, such as those the slots keep, stay
// valid after the span is gone.
std::span<const BmiVariable> bmi_variables() { return kVariables; }

}  // namespace lumora
