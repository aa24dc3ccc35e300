// Ombrix: the entry function, start-up, the main loop and tear-down.
#include <memory>

#include "app/app_services.h"
#include "app/application.h"
#include "app/desktop_services.h"
#include "gui/widget_draw.h"
#include "irlink/serial_port.h"
#include "render/renderer_set.h"
#include "render/vek_gl.h"
#include "window/tavn.h"

namespace {

ombrix::AppServices WindowServices() {
    ombrix::AppServices services;
    services.input.nextKey = TavnNextKey;
    services.input.nextChar = TavnNextChar;
    services.input.nextMouseEvent = TavnNextMouseEvent;
    services.input.isKeyDown = TavnIsKeyDown;
    services.selectFile = ombrix::SelectFile;
    services.clipboardText = ombrix::GetClipboardText;
    services.enumeratePorts = ombrix::SerialPort::EnumeratePorts;
    return services;
}

void DrawPanel(ZizidODO::Container& panel) {
    int width = 0, height = 0;
    TavnClientSize(&width, &height);
    ZizidODO::SetFontViewport(width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, width, height);
    panel.DrawAll();
    TavnSwapBuffers();
}

void RunTurn(ombrix::Application& app) {
    TavnPumpEvents();
    app.ProcessUserInput();
    app.StepController();
    app.RefreshPanel();
    // An exposure that comes with a panel change is served on the next turn.
    if (app.Panel().needRedraw || TavnTakeExposure()) DrawPanel(app.Panel());
    TavnDelay(1);
}

}  // namespace

int main() {
    TavnOpenMainWindow(0, 0, 640, 480, true);
    TavnGoToProgramDirectory();
    InitRenderers();

    auto app = std::make_unique<ombrix::Application>(WindowServices());
    app->FindPortsAndConnect();
    app->BuildPanel();
    TavnSetCloseHandler(&ombrix::Application::CloseWindowHandler, app.get());

    while (!app->IsQuitRequested()) RunTurn(*app);

    ReleaseRenderers();
    TavnSetCloseHandler(nullptr, nullptr);
    app.reset();
    return 0;
}
