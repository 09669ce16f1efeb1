// Runs an input file with Lumora's engine, then steps it again through the
// Basic Model Interface to its end, and prints the last suspended
// concentration of both (kg/m3): the same number.
//
//   tidal INPUT_FILE CONFIG_FILE   (CONFIG_FILE is written: input = "INPUT_FILE")
#include <cstdio>
#include <fstream>
#include <lumora/bmi.h>
#include <lumora/lumora.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tidal INPUT_FILE CONFIG_FILE\n");
    return 2;
  }
  try {
    const lumora::Case input = lumora::Case::from_file(argv[1]);
    lumora::MemorySink lines;
    lumora::Simulation(lumora::Parameters(), input).run(lines);
    const double engine_tconc = lines.rows().back()[7];  // tconc, kg/m3

    std::ofstream(argv[2]) << "input = \"" << argv[1] << "\"\n";
    lumora::LumoraBmi model;
    bmi::Bmi& framework = model;  // as a framework sees it
    framework.Initialize(argv[2]);
    framework.UpdateUntil(framework.GetEndTime());
    double bmi_tconc = 0;
    framework.GetValue("sea_water_sediment~suspended__mass_concentration", &bmi_tconc);
    framework.Finalize();

    std::printf("%zu lines, tconc %.17g kg/m3 (engine), %.17g kg/m3 (BMI); BMI_SUCCESS %d\n",
                lines.rows().size(), engine_tconc, bmi_tconc, bmi::BMI_SUCCESS);
    return engine_tconc == bmi_tconc ? 0 : 1;
  } catch (const lumora::Error& error) {
    std::fputs(error.what(), stderr);
    return 1;
  }
}
