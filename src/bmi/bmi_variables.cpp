#include "bmi/bmi_variables.h"

#include <array>

#include "lumora/lumora.h"

namespace lumora {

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

constexpr BmiVariable output(std::string_view name, std::string_view units,
                             std::string_view tab_column, int grid = kScalarGrid) {
  return {name, units, grid, false, tab_column, {}, BmiForcing::none, true, true};
}

// A .da1 quantity, of the hydrodynamic modes.
constexpr BmiVariable boundary_layer(std::string_view name, std::string_view units,
                                     std::string_view da1_column) {
  return {name, units, kScalarGrid, false, {}, da1_column, BmiForcing::none, false, true};
}

// A value of the hydrodynamic data line that a coupler sets.
constexpr BmiVariable hydro_forcing(std::string_view name, std::string_view units,
                                    BmiForcing forcing) {
  return {name, units, kScalarGrid, false, {}, {}, forcing, false, true};
}

constexpr std::array kVariables = {
    // The bed shear stress: the forcing of the stress modes, the boundary
    // layer's result in the hydrodynamic ones.
    BmiVariable{"sea_bottom_water__magnitude_of_shear_stress",
                "Pa",
                kScalarGrid,
                false,
                "TauCWS",
                {},
                BmiForcing::taucws,
                true,
                false},
    BmiVariable{"sea_bottom_water__magnitude_of_shear_stress",
                "Pa",
                kScalarGrid,
                false,
                "TauCWS",
                {},
                BmiForcing::none,
                false,
                true},
    output("sea_bottom_water__magnitude_of_effective_shear_stress", "Pa", "Tau0eff"),
    output("sea_water_sediment~suspended__mass_concentration", "kg m-3", "tconc"),
    output("sea_bottom_surface__elevation", "m", "z"),
    output("sea_bottom_surface__lowering_in_time_step", "m", "dz"),
    output("sea_bottom_sediment__erosion_mass_flux", "kg m-2 s-1", "edrate"),
    output("sea_water_sediment~suspended~measured__mass_concentration", "kg m-3", "SSCmeasured"),
    BmiVariable{"model_data_line__error_code",
                "1",
                kScalarGrid,
                true,
                "Error",
                {},
                BmiForcing::none,
                true,
                true},
    output("sea_water_sediment~suspended~settling_class__mass_concentration", "kg m-3", "c1",
           kClassGrid),
    output("sea_bottom_sediment_layer__depth_below_surface", "m", "z1", kBedGrid),
    output("sea_bottom_sediment_layer__critical_erosion_shear_stress", "Pa", "Te1", kBedGrid),
    output("sea_bottom_sediment_layer__dry_bulk_density", "kg m-3", "r1", kBedGrid),
    boundary_layer("sea_bottom_water__shear_velocity", "m s-1", "USTCWS"),
    boundary_layer("sea_bottom_water_wave__orbital_velocity_amplitude", "m s-1", "UB"),
    boundary_layer("sea_bottom_water__wave_current_friction_factor", "1", "FCW"),
    boundary_layer("sea_water_flow__speed_at_1_m_above_bed", "m s-1", "U100"),
    boundary_layer("sea_bottom_surface__roughness_length", "m", "Z0"),
    boundary_layer("sea_water_sediment~suspended__mass_transport_rate_per_unit_width", "kg m-1 s-1",
                   "SEDM"),
    hydro_forcing("sea_water__depth", "m", BmiForcing::d),
    hydro_forcing("sea_water_flow__speed", "m s-1", BmiForcing::uz),
    hydro_forcing("sea_water_flow__azimuth_angle_of_velocity", "degree", BmiForcing::cdir),
    hydro_forcing("sea_surface_water_wave__height", "m", BmiForcing::ht),
    hydro_forcing("sea_surface_water_wave__period", "s", BmiForcing::per),
    hydro_forcing("sea_surface_water_wave__azimuth_angle_of_propagation", "degree",
                  BmiForcing::wdir),
};

}  // namespace

std::span<const BmiVariable> bmi_variables() { return kVariables; }

}  // namespace lumora
