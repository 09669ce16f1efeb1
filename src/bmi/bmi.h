// The Basic Model Interface, version 2.0: the functions through which a
// framework initializes a model, steps it in time, and gets and sets its
// variables on their grids. A model implements this class; the framework
// knows nothing else of it. Arrays are passed as raw memory whose size the
// caller reckons from the variable's type and grid (get_var_nbytes).
//
// A framework may be written against the reference header <bmi.hxx>, which
// declares the same class bmi::Bmi. Which of the two Lumora's BMI derives
// from is decided when Lumora is built (the reference where the build finds
// it) and recorded in lumora/bmi_build.h; a client must see the same one, or
// the class would be defined twice, or differ from the library's.
#pragma once

#include "lumora/bmi_build.h"

#if LUMORA_BMI_FROM_REFERENCE
#if !__has_include(<bmi.hxx>)
#error "Lumora's BMI derives from bmi::Bmi of the reference <bmi.hxx>, which this build does not find: add its folder to the include path"
#endif
#include <bmi.hxx>
#else
#ifdef BMI_HPP
#error "Lumora's BMI was built on its own declaration of bmi::Bmi, and the reference <bmi.hxx> is included here too: rebuild Lumora where <bmi.hxx> is found, or include only one of them"
#endif
// The reference header's guard: a later #include <bmi.hxx> then adds no
// second bmi::Bmi.
#define BMI_HPP

#include <string>
#include <vector>

namespace bmi {

// The constants of the reference header.
const int BMI_SUCCESS = 0;
const int BMI_FAILURE = 1;
const int MAX_COMPONENT_NAME = 2048;
const int MAX_VAR_NAME = 2048;
const int MAX_UNITS_NAME = 2048;
const int MAX_TYPE_NAME = 2048;
const int MAX_LOCATION_NAME = 2048;

class Bmi {
 public:
  virtual ~Bmi() = default;

  // Model control
  virtual void Initialize(std::string config_file) = 0;
  virtual void Update() = 0;
  virtual void UpdateUntil(double time) = 0;
  virtual void Finalize() = 0;

  // Model information
  virtual std::string GetComponentName() = 0;
  virtual int GetInputItemCount() = 0;
  virtual int GetOutputItemCount() = 0;
  virtual std::vector<std::string> GetInputVarNames() = 0;
  virtual std::vector<std::string> GetOutputVarNames() = 0;

  // Variable information
  virtual int GetVarGrid(std::string name) = 0;
  virtual std::string GetVarType(std::string name) = 0;
  virtual std::string GetVarUnits(std::string name) = 0;
  virtual int GetVarItemsize(std::string name) = 0;
  virtual int GetVarNbytes(std::string name) = 0;
  virtual std::string GetVarLocation(std::string name) = 0;

  // Time
  virtual double GetCurrentTime() = 0;
  virtual double GetStartTime() = 0;
  virtual double GetEndTime() = 0;
  virtual std::string GetTimeUnits() = 0;
  virtual double GetTimeStep() = 0;

  // Getters and setters
  virtual void GetValue(std::string name, void* dest) = 0;
  virtual void* GetValuePtr(std::string name) = 0;
  virtual void GetValueAtIndices(std::string name, void* dest, int* inds, int count) = 0;
  virtual void SetValue(std::string name, void* src) = 0;
  virtual void SetValueAtIndices(std::string name, int* inds, int count, void* src) = 0;

  // Grid information
  virtual int GetGridRank(const int grid) = 0;
  virtual int GetGridSize(const int grid) = 0;
  virtual std::string GetGridType(const int grid) = 0;

  // Uniform rectilinear grids
  virtual void GetGridShape(const int grid, int* shape) = 0;
  virtual void GetGridSpacing(const int grid, double* spacing) = 0;
  virtual void GetGridOrigin(const int grid, double* origin) = 0;

  // Non-uniform rectilinear and curvilinear grids
  virtual void GetGridX(const int grid, double* x) = 0;
  virtual void GetGridY(const int grid, double* y) = 0;
  virtual void GetGridZ(const int grid, double* z) = 0;

  // Unstructured grids
  virtual int GetGridNodeCount(const int grid) = 0;
  virtual int GetGridEdgeCount(const int grid) = 0;
  virtual int GetGridFaceCount(const int grid) = 0;
  virtual void GetGridEdgeNodes(const int grid, int* edge_nodes) = 0;
  virtual void GetGridFaceEdges(const int grid, int* face_edges) = 0;
  virtual void GetGridFaceNodes(const int grid, int* face_nodes) = 0;
  virtual void GetGridNodesPerFace(const int grid, int* nodes_per_face) = 0;
};

}  // namespace bmi
#endif
