// The model behind the Basic Model Interface 2.0: one update is one sub-step
// of the run (at most 60 s; an error line is a sub-step of 0 s), time is in
// seconds from the start of the run.
//
// Outputs: the quantities of the .tab line (on a rejected data line the state
// the line leaves, not the file's zeros), the 21 class concentrations, the
// bed profile on its 20 rows, and in the hydrodynamic modes the boundary
// layer of the .da1 line. Inputs, which a coupler sets before an update: the
// bed shear stress (stress modes) or the depth, current and waves
// (hydrodynamic modes). A value set holds from the next sub-step to the end
// of its data line; the next data line brings the input file's forcing again.
// Set values that a data line's checks would reject make Update throw, and
// nothing advances; so does an update whose results are not all finite
// numbers (the model goes back to the state before it).
//
// The values live in a block shared with whoever holds GetValueOwner: a view
// of GetValuePtr that keeps the owner stays readable after Finalize (it shows
// the last values) and after a new Initialize (it then belongs to no model).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bmi/bmi.h"
#include "bmi/bmi_variables.h"
#include "lumora/lumora.h"

namespace lumora {

class LumoraBmi : public bmi::Bmi {
 public:
  LumoraBmi();
  ~LumoraBmi() override;

  // The configuration file of bmi_config.h. Throws Error with the message of
  // what it cannot use (the file, the input file, the parameters); the model
  // that was there before stays as it was.
  void Initialize(std::string config_file) override;
  // Throws Error when no sub-step is left, when the forcing set is refused,
  // as Simulation::next_substep, or when a result is not a finite number;
  // then the model is as it was before the call.
  void Update() override;
  // Runs to exactly `time` (s), a whole number of seconds from the current
  // time to GetEndTime (else Error; the current time does nothing): every
  // sub-step that ends by then, the 0-s sub-steps of rejected lines at `time`
  // included, and the one that would pass it shortened to end at it (the
  // rest is the next sub-step, and GetTimeStep gives its length). A split
  // sub-step gives results a little different from the file's run.
  void UpdateUntil(double time) override;
  // The message of the Error UpdateUntil(time) would throw for a time it
  // does not take; empty for one it takes. Throws Error before Initialize.
  std::string refuses_until(double time);
  void Finalize() override;

  std::string GetComponentName() override;
  int GetInputItemCount() override;
  int GetOutputItemCount() override;
  std::vector<std::string> GetInputVarNames() override;
  std::vector<std::string> GetOutputVarNames() override;

  // Each throws Error for a name that the run's mode does not show.
  int GetVarGrid(std::string name) override;
  std::string GetVarType(std::string name) override;  // "double" or "int"
  std::string GetVarUnits(std::string name) override;
  int GetVarItemsize(std::string name) override;
  int GetVarNbytes(std::string name) override;
  std::string GetVarLocation(std::string name) override;  // "none" (scalar) or "node"

  double GetCurrentTime() override;
  double GetStartTime() override;
  // The time the run reaches when the lines left run as they stand, worked
  // out by running a copy of the model to the end (the checks of codes 17
  // and 18 read the state the run reaches), which also notes the lines it
  // rejects. Worked out again when a data line begins that the forecast did
  // not see rejected, or saw rejected and runs (the forcing set made another
  // state): then it drops by the rejected line's duration, or grows by it.
  double GetEndTime() override;
  std::string GetTimeUnits() override;
  // The length of the next sub-step (s): the rest of one that update_until
  // cut; 0 for a rejected line's sub-step and when none is left.
  double GetTimeStep() override;

  void GetValue(std::string name, void* dest) override;
  void* GetValuePtr(std::string name) override;
  // Keeps the values of GetValuePtr(name) alive, whatever the model does next.
  std::shared_ptr<void> GetValueOwner(const std::string& name);
  void GetValueAtIndices(std::string name, void* dest, int* inds, int count) override;
  // Throws Error for a name that is not an input of the run's mode.
  void SetValue(std::string name, void* src) override;
  void SetValueAtIndices(std::string name, int* inds, int count, void* src) override;

  // Grids 0 (type "scalar", rank 0), 1 (the 21 classes) and 2 (the 20 bed
  // rows), both of type "vector" and rank 1, with a node per value and no
  // edges or faces. Coordinates: x of grid 1 is the settling velocity of each
  // class (m/s, fixed for the run); z of grid 2 is each row's depth below the
  // bed surface (m, positive down) at the current time, its x and y 0 (the
  // model's one place). Every other axis, the spacing and the origin (no grid
  // is uniform rectilinear) throw Error; the scalar grid has no coordinates.
  int GetGridRank(const int grid) override;
  int GetGridSize(const int grid) override;
  std::string GetGridType(const int grid) override;
  void GetGridShape(const int grid, int* shape) override;
  void GetGridSpacing(const int grid, double* spacing) override;
  void GetGridOrigin(const int grid, double* origin) override;
  void GetGridX(const int grid, double* x) override;
  void GetGridY(const int grid, double* y) override;
  void GetGridZ(const int grid, double* z) override;
  int GetGridNodeCount(const int grid) override;
  int GetGridEdgeCount(const int grid) override;
  int GetGridFaceCount(const int grid) override;
  void GetGridEdgeNodes(const int grid, int* edge_nodes) override;
  void GetGridFaceEdges(const int grid, int* face_edges) override;
  void GetGridFaceNodes(const int grid, int* face_nodes) override;
  void GetGridNodesPerFace(const int grid, int* nodes_per_face) override;

  // True when no sub-step is left (or before Initialize).
  bool finished() const;
  // The case being run; throws Error before Initialize.
  const Case& input() const { return simulation().input(); }

 private:
  struct Slot {
    const BmiVariable* variable = nullptr;
    int column = -1;            // of its first value in the .tab or .da1 line
    std::vector<double> reals;  // a double variable's values
    std::int32_t integer = 0;   // an integer variable's value
    bool set = false;           // set since the last update
    void* data() { return variable->integer ? static_cast<void*>(&integer) : reals.data(); }
  };
  class LastLine;
  // Everything an update changes, so that a failed one can be undone.
  struct Progress {
    std::size_t next_line = 0;  // index of the next data line of the case
    StressLine stress;          // the forcing of the current data line
    HydroLine hydro;
  };

  const Simulation& simulation() const;
  Slot& slot(const std::string& name);
  int size(const Slot& slot) const;
  int itemsize(const Slot& slot) const;
  void check_grid(int grid) const;
  bool has_forcing_set() const;
  template <typename Line>
  Line with_forcing_set(Line line) const;
  void show();
  // The time the run reaches when the lines left run as they stand, and the
  // input lines it rejects on the way (in order), from a copy run to the end.
  struct Forecast {
    double end_time = 0;  // s
    std::vector<int> rejected;
  };
  static Forecast forecast(const Simulation& run);
  void update(std::optional<std::int32_t> until);
  void step(std::optional<std::int32_t> until, std::optional<Forecast>& replaced);
  void check_finite_results() const;

  std::optional<Case> case_;
  std::optional<Simulation> simulation_;
  std::unique_ptr<LastLine> last_;
  // Shared with the owners of views; replaced, never cleared, by Finalize.
  std::shared_ptr<std::vector<Slot>> slots_;
  Forecast forecast_;
  Progress progress_;
  // The state before the update under way (copies kept to reuse their memory).
  std::optional<Simulation> simulation_before_;
  std::unique_ptr<LastLine> last_before_;
};

}  // namespace lumora
