#pragma once
// The framework's editor delegate: owns the parameter objects, carries parameter changes to the
// plug-in's hook, and keeps the editor's size limits.

#include <memory>
#include <vector>

#include "IParam.h"
#include "IPlugConstants.h"

namespace iplug {

class IEditorDelegate {
 public:
  // Creates nParams unconfigured parameter objects, indexes 0 to nParams - 1.
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate();
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  // [the thread that delivered the change, after the new value is stored] The framework's entry
  // for a parameter change: hands the index alone to the index-only hook.
  virtual void OnParamChange(int paramIdx, EParamSource source, int sampleOffset = -1);
  // The plug-in's hook; the framework's version does nothing.
  virtual void OnParamChange(int paramIdx) { (void)paramIdx; }

  // [any thread] The parameter object at an index of the list, or null outside it.
  IParam* ParamAt(int paramIdx) const;
  int NParams() const { return static_cast<int>(mParams.size()); }

  // [editor thread] A control moved parameter paramIdx to a normalized position; the API base
  // stores it and tells the host. The delegate alone has nobody to tell.
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue) {
    (void)paramIdx;
    (void)normalizedValue;
  }
  // [editor thread] A gesture on a parameter's control begins (the pointer holds it) and ends;
  // between the two the values the control sends belong to one gesture. The API wrapper tells
  // the host; nobody to tell here.
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) { (void)paramIdx; }
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) { (void)paramIdx; }
  // [editor thread, or a host thread after a state restore] Hands one value to the editor's
  // controls bound to the parameter: a value in the parameter's units, or a normalized position
  // when normalized is true. Without an editor layer nothing shows it.
  virtual void SendParameterValueToEditor(int paramIdx, double value, bool normalized) {
    (void)paramIdx;
    (void)value;
    (void)normalized;
  }
  // [editor thread] The editor resized itself to a view of viewWidth x viewHeight (units times
  // draw scale); the API wrapper tells the host. Nothing to tell here.
  virtual void EditorResizeFromUI(int viewWidth, int viewHeight) {
    (void)viewWidth;
    (void)viewHeight;
  }

  // The editor's size in units as last applied, and the limits every resize is clamped into
  // (each pair ordered smaller first). Set by the plug-in base from its configuration.
  int GetEditorWidth() const { return mEditorWidth; }
  int GetEditorHeight() const { return mEditorHeight; }
  void SetEditorSize(int width, int height) {
    mEditorWidth = width;
    mEditorHeight = height;
  }
  void SetSizeConstraints(int widthLo, int widthHi, int heightLo, int heightHi);
  // width and height clamped into the limits.
  void ConstrainEditorResize(int& width, int& height) const;
  int GetMinWidth() const { return mMinWidth; }
  int GetMaxWidth() const { return mMaxWidth; }
  int GetMinHeight() const { return mMinHeight; }
  int GetMaxHeight() const { return mMaxHeight; }

 private:
  std::vector<std::unique_ptr<IParam>> mParams;
  int mEditorWidth = 0;
  int mEditorHeight = 0;
  int mMinWidth = 0;
  int mMaxWidth = 0;
  int mMinHeight = 0;
  int mMaxHeight = 0;
};

}  // namespace iplug
