package org.tidelark.app;

/** A host that offers its activity object but none of the up-call methods. */
public class BareActivity {
  private static final BareActivity activity = new BareActivity();

  public static Object getActivityObject() {
    return activity;
  }
}
