#pragma once

#include <string>
#include <utility>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/view/TextLabel.h"

// The loading screen's progress text: one fixed text per progress code of the launcher.
class LoadingDllScreen : public engine::Component {
public:
    // `tips` is the label the scene gives the screen.
    explicit LoadingDllScreen(engine::Ref<engine::TextLabel> tips = {}) : _tips(std::move(tips)) {}

protected:
    void awake() override;

private:
    void ShowMsg(int step, const std::string& info);

    engine::Ref<engine::TextLabel> _tips;
    static constexpr const char* step1 = "校验数据";
    static constexpr const char* step2 = "加载数据";
    static constexpr const char* step3 = "更新程序";
    static constexpr const char* step4 = "下载资源";
};
