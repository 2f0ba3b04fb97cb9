package com.norvant.game;

import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.TreeMap;

// The SDK's bridge class as the tests see it.
public class AndroidBridge {
    private static boolean refuse;
    // What calls handed over to native code or received from it, held weakly: a reference that
    // native code did not let go keeps its object from being collected.
    private static final List<WeakReference<Object>> handedOver = new ArrayList<>();

    private static <T> T handOver(T object) {
        handedOver.add(new WeakReference<>(object));
        return object;
    }

    // How many objects handed over since the last count survive a full collection; forgets them.
    public static int stillReachable() {
        System.gc();
        int reachable = 0;
        for (WeakReference<Object> ref : handedOver) {
            if (ref.get() != null) {
                ++reachable;
            }
        }
        handedOver.clear();
        return reachable;
    }

    public static String getChannel() { return "sdk-channel"; }

    public static String getAndroidId() {
        if (refuse) {
            throw new IllegalStateException("sdk refused");
        }
        return "sdk-android-id";
    }

    public static String getVerName() { return "2.3.4"; }

    public static void refuseIdentity(boolean on) { refuse = on; }

    public static String describe(int i, float f, double d, boolean b, String s) {
        return i + "|" + f + "|" + d + "|" + b + "|" + s;
    }

    public static boolean isEven(int i) { return i % 2 == 0; }

    public static int length(String s) { return s.length(); }

    public static String nothing() { return null; }

    public static String[] words(String s) {
        handOver(s);
        String[] out = handOver(s.split(" "));
        for (String word : out) {
            handOver(word);
        }
        return out;
    }

    public static int[] squares(int n) {
        int[] out = new int[n];
        for (int i = 0; i < n; ++i) {
            out[i] = i * i;
        }
        return out;
    }

    public static String describeMap(HashMap<String, Object> map) {
        StringBuilder out = new StringBuilder();
        for (java.util.Map.Entry<String, Object> e : new TreeMap<>(map).entrySet()) {
            Object v = e.getValue();
            out.append(e.getKey()).append('=')
                .append(v == null ? "null" : v.getClass().getSimpleName() + ":" + v).append(';');
        }
        return out.toString();
    }

    public static StringBuilder builder(String s) { return handOver(new StringBuilder(s)); }

    public static int fail(String message) { throw new UnsupportedOperationException(message); }
}
