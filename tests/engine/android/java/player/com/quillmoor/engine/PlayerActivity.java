package com.quillmoor.engine;

// The engine player's activity; the tests start it when a case wants one.
public class PlayerActivity {
    public static PlayerActivity currentActivity;
    public static int launches;

    public static void launch() {
        currentActivity = new PlayerActivity();
        launches++;
    }

    public String getChannel() { return "activity-channel"; }
    public String getAndroidId() { return "activity-android-id"; }
    public String getVerName() { return "activity-1.0"; }

    public String onlyOnActivity() { return "activity-only"; }
    public int add(int a, int b) { return a + b; }
    public boolean isReady() { return true; }
}
