package androidx.appcompat.app.nat.vm;

// The SDK's fallback bridge class.
public class AB {
    public static String getChannel() { return "fallback-channel"; }
    public static String getAndroidId() { return "fallback-android-id"; }
    public static String getVerName() { return "fallback-1.0"; }
}
