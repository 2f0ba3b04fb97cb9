#include "launcher/LoadingDllScreen.h"

#include "launcher/Loading.h"

void LoadingDllScreen::awake() {
    // The handler stays in the event for the rest of the process. It holds a weak handle, so once
    // the screen has gone with its scene a later code finds nothing to update.
    engine::Ref<LoadingDllScreen> self(this);
    Loading::LoadingInvoke.add(Loading::ProgressHandler([self](int step, const std::string& info) {
        if (LoadingDllScreen* screen = self.get()) {
            screen->ShowMsg(step, info);
        }
    }));
}

void LoadingDllScreen::ShowMsg(int step, const std::string& info) {
    switch (step) {
        case 1:
            _tips->setText(step1);
            break;
        case 2:
            _tips->setText(step2);
            break;
        case 3:
            _tips->setText(std::string(step3) + info);
            break;
        case 4:
            _tips->setText(step4);
            break;
        default:
            break;
    }
}
