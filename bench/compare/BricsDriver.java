// The Java automaton library's side of the comparison: reads the NFA file that symdyn's
// driver reads, determinises and minimises it (Hopcroft), and prints the time spent in those
// two calls, measured inside the JVM. An untimed run on a small automaton (the second
// argument) comes first, so that JVM start-up and the compilation of the hot loops are not
// counted.
//
//   java -cp automaton.jar:. BricsDriver NFA-FILE WARM-UP-NFA-FILE
import dk.brics.automaton.Automaton;
import dk.brics.automaton.State;
import dk.brics.automaton.Transition;
import java.io.BufferedReader;
import java.io.FileReader;
import java.io.IOException;
import java.io.StreamTokenizer;

public class BricsDriver {
  static int[] data;

  static void read(String path) throws IOException {
    StreamTokenizer in = new StreamTokenizer(new BufferedReader(new FileReader(path)));
    java.util.ArrayList<Integer> values = new java.util.ArrayList<>();
    while (in.nextToken() != StreamTokenizer.TT_EOF) values.add((int) in.nval);
    data = new int[values.size()];
    for (int i = 0; i < data.length; ++i) data[i] = values.get(i);
  }

  // File layout: n k, #initials initials, #finals finals, #transitions (p a q)*.
  static Automaton build() {
    int pos = 0;
    int n = data[pos++];
    pos++; // k: the letters are 'a' + symbol
    State[] states = new State[n];
    for (int i = 0; i < n; ++i) states[i] = new State();
    int initials = data[pos++];
    if (initials != 1) throw new IllegalArgumentException("one initial state expected");
    int initial = data[pos++];
    int finals = data[pos++];
    for (int i = 0; i < finals; ++i) states[data[pos++]].setAccept(true);
    int transitions = data[pos++];
    for (int i = 0; i < transitions; ++i) {
      int p = data[pos++];
      int a = data[pos++];
      int q = data[pos++];
      states[p].addTransition(new Transition((char) ('a' + a), states[q]));
    }
    Automaton m = new Automaton();
    m.setInitialState(states[initial]);
    m.setDeterministic(false);
    return m;
  }

  public static void main(String[] args) throws IOException {
    Automaton.setMinimization(Automaton.MINIMIZE_HOPCROFT);
    read(args.length > 1 ? args[1] : args[0]);
    for (int i = 0; i < 20; ++i) {
      Automaton warm = build();
      warm.determinize();
      warm.minimize();
    }
    System.gc();

    read(args[0]);
    Automaton m = build();
    long t0 = System.nanoTime();
    m.determinize();
    long t1 = System.nanoTime();
    int dfaStates = m.getNumberOfStates(); // not timed
    long t2 = System.nanoTime();
    m.minimize();
    long t3 = System.nanoTime();
    double seconds = ((t1 - t0) + (t3 - t2)) / 1e9;
    System.out.printf(
        "seconds=%.6f det_seconds=%.6f min_seconds=%.6f dfa_states=%d minimal_states=%d%n", seconds,
        (t1 - t0) / 1e9, (t3 - t2) / 1e9, dfaStates, m.getNumberOfStates());
  }
}
