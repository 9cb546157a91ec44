/*
 * Builds the host's view of an effect's editor. The constructor makes the editor object through
 * the host and initialises it with an unknown that answers the instance's parameters interface. It
 * then creates a top-level window sized from the editor's view size times the screen scale. Open
 * and Close hand the editor a ViewContainer or none. The container resizes the window on request
 * and records parameter presses. Sent messages and pumped time both end in ApplyRequests, which
 * sends values to the instance as automation and keeps gestures in order.
 */
#include "EditorView.h"

#include <cmath>

#include "HostError.h"
#include "WinScreen.h"

namespace korvo_host {

namespace {

constexpr const char* kViewClassName = "KorvoHostView";

// The unknown the editor object is initialised with: it answers the instance's effect-parameters
// interface.
class EditorContext final : public HostObject<IACFUnknown, IID_IACFUnknown> {
 public:
  explicit EditorContext(AAX_IACFEffectParameters& parameters) : mParameters(parameters) {}
  ACFRESULT QueryInterface(const acfIID& iid, void** out) override {
    // Only the parameters interface is forwarded to the instance; every other identifier is
    // answered by the host object itself.
    if (iid == IID_IAAXEffectParametersV1) return mParameters.QueryInterface(iid, out);
    return HostObject::QueryInterface(iid, out);
  }

 private:
  AAX_IACFEffectParameters& mParameters;
};

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The view handles no message itself; everything takes default handling, and the editor's child
  // window does the drawing.
  return DefWindowProcA(window, message, wParam, lParam);
}

// The host's view class, registered once per process.
void RegisterViewClass() {
  // The function-local static runs the registration once per process; a failure is remembered, so
  // every later view throws as well.
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &ViewProc;
    wc.lpszClassName = kViewClassName;
    return RegisterClassA(&wc) != 0;
  }();
  if (!registered) throw HostError("the host's view window class could not be registered");
}

int Pixels(float points, int screenScale) {
  // Points to pixels, rounded to nearest: 100.4 points at scale 2 is 200.8, so 201 pixels.
  return static_cast<int>(std::lround(points * static_cast<float>(screenScale)));
}

}  // namespace

AAX_Result ViewContainer::GetModifiers(uint32_t* outModifiers) {
  if (!outModifiers) return AAX_ERROR_NULL_OBJECT;
  *outModifiers = AAX_eModifiers_None;
  return AAX_SUCCESS;
}

AAX_Result ViewContainer::SetViewSize(AAX_Point& size) {
  mLastViewSize = size;
  SetWindowPos(mView, nullptr, 0, 0, Pixels(size.horz, mScreenScale),
               Pixels(size.vert, mScreenScale), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return AAX_SUCCESS;
}

AAX_Result ViewContainer::HandleParameterMouseDown(AAX_CParamID id, uint32_t) {
  // A null identifier is recorded as empty text, because a std::string cannot be built from null.
  mOfferedPresses.emplace_back(id ? id : "");
  return mTakesPresses ? AAX_SUCCESS : AAX_ERROR_UNIMPLEMENTED;
}

EditorView::EditorView(const PluginHost& host, EffectInstance& instance, int screenScale)
    : mInstance(instance), mScreenScale(screenScale) {
  RegisterViewClass();
  IACFUnknown* object = host.CreateObject(kAAX_ProcPtrID_Create_EffectGUI);
  if (!object) throw HostError("the effect made no editor object");
  void* gui = nullptr;
  const ACFRESULT found = object->QueryInterface(IID_IAAXEffectGUIV1, &gui);
  // The object's creation reference is dropped as soon as the interface has been queried; from
  // here on only mGUI is released.
  object->Release();
  if (found != ACF_OK || !gui) throw HostError("the editor object has no editor interface");
  mGUI = static_cast<AAX_IACFEffectGUI*>(gui);

  EditorContext context(instance.Interface());
  const AAX_Result initialised = mGUI->Initialize(&context);
  // Each failure path undoes only what came before it: a refusal needs only the release, while a
  // failed window also needs Uninitialize.
  if (initialised != AAX_SUCCESS) {
    mGUI->Release();
    throw HostError("the editor object refused the instance: " + ResultText(initialised));
  }
  AAX_Point size = ViewSize();
  mView =
      CreateWindowExA(0, kViewClassName, "KORVO", WS_VISIBLE, 0, 0, Pixels(size.horz, screenScale),
                      Pixels(size.vert, screenScale), nullptr, nullptr, nullptr, nullptr);
  if (!mView) {
    mGUI->Uninitialize();
    mGUI->Release();
    throw HostError("the host's view window could not be created");
  }
  // The window's DPI follows the screen scale: scale 2 gives 192.
  korvo_win::SetWindowDpi(mView, static_cast<UINT>(kBaseDpi * screenScale));
  mContainer = std::make_unique<ViewContainer>(mView, screenScale);
}

EditorView::~EditorView() {
  // Closing first takes the editor out of the view and applies its last requests, before the
  // object is uninitialised and the window destroyed.
  Close();
  mGUI->Uninitialize();
  mGUI->Release();
  DestroyWindow(mView);
}

void EditorView::Open() {
  mOpenResult = mGUI->SetViewContainer(mContainer.get());
  if (mOpenResult != AAX_SUCCESS)
    throw HostError("the editor did not open in the view: " + ResultText(mOpenResult));
  // mOpen is set only after success, so a Close after a failed Open hands the editor nothing.
  mOpen = true;
}

void EditorView::Close() {
  if (!mOpen) return;
  mGUI->SetViewContainer(nullptr);
  mOpen = false;
  ApplyRequests();  // what the closing sent (the end of a gesture still held)
}

AAX_Point EditorView::ViewSize() const {
  AAX_Point size;
  CheckResult(mGUI->GetViewSize(&size), "GetViewSize");
  return size;
}

HWND EditorView::EditorWindow() const {
  // The first child of the view; it is null while the editor has put no window there.
  return GetWindow(mView, GW_CHILD);
}

void EditorView::SendToEditor(UINT message, WPARAM wParam, LPARAM lParam) {
  if (HWND editor = EditorWindow()) SendMessageA(editor, message, wParam, lParam);
  ApplyRequests();
}

void EditorView::Pump(int milliseconds) {
  // Requests are applied after each one-millisecond pump, not only at the end of the span.
  for (int i = 0; i < milliseconds; ++i) {
    PluginHost::PumpMessages(1);
    ApplyRequests();
  }
}

void EditorView::ApplyRequests() {
  Controller* controller = mInstance.HostController();
  // There is no controller before Initialise, so there is nothing to apply.
  if (!controller) return;
  // Set-value requests become automation at once; every other kind is appended to mGestures in the
  // order received.
  for (const ParameterRequest& request : controller->TakeRequests())
    if (request.kind == ParameterRequest::kSetValue)
      mInstance.Automate(request.id, request.normalizedValue);
    else
      mGestures.push_back(request);
}

Picture EditorView::Capture() const {
  Picture picture;
  // With no editor window the picture stays default-constructed.
  if (HWND editor = EditorWindow()) korvo_win::CaptureWindowPicture(editor, picture);
  return picture;
}

}  // namespace korvo_host
