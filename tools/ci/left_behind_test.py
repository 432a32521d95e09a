#!/usr/bin/env python3
"""left_behind.py lists what a test run left and fails on it, and blames nothing of another
process: /tmp and /dev/shm are folders of this test's own (ORX_LEFT_BEHIND_TMP and _SHM)."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "left_behind.py")


class LeftBehind(unittest.TestCase):
    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="left-behind-")
        self.tmp = os.path.join(self.base, "slash-tmp")
        self.shm = os.path.join(self.base, "shm")
        os.makedirs(self.tmp)
        os.makedirs(self.shm)
        self.run_folder = tempfile.mkdtemp(prefix="orx-run-", dir=self.tmp)
        os.makedirs(os.path.join(self.run_folder, "tmp"))
        self.name = os.path.basename(self.run_folder)
        # Alone: another run is looked for only where a test says so (other tests of the
        # suite run beside this one).
        self.env = dict(os.environ, ORX_LEFT_BEHIND_TMP=self.tmp, ORX_LEFT_BEHIND_SHM=self.shm,
                        ORX_LEFT_BEHIND_ALONE="1")
        self.env.pop("ORX_TEST_RUN", None)
        self.children = []
        # Before the run: there already, not the run's.
        self.touch(self.tmp, "orx.before_abc")

    def tearDown(self):
        for child in self.children:
            child.kill()
            child.wait()
        subprocess.run(["rm", "-rf", self.base], check=True)

    def touch(self, folder, name):
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        open(path, "w").close()
        return path

    def script(self, mode):
        return subprocess.run([sys.executable, SCRIPT, mode, self.run_folder], env=self.env,
                              capture_output=True, text=True)

    def beside(self, env, cwd=None):
        """A process of another run or user that lives while the check runs."""
        child = subprocess.Popen(["sleep", "600"], env=env, cwd=cwd)
        self.children.append(child)

    def test_a_clean_run_passes_and_says_so(self):
        self.assertEqual(self.script("start").returncode, 0)
        done = self.script("check")
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertIn("Nothing left behind", done.stdout)

    def test_what_the_run_left_is_listed_and_fails(self):
        self.assertEqual(self.script("start").returncode, 0)
        # Each place alone fails the check.
        left = self.touch(self.tmp, "orx.nores_cQr0XV")
        self.assertEqual(self.script("check").returncode, 1)
        os.unlink(left)
        self.assertEqual(self.script("check").returncode, 0)
        os.makedirs(os.path.join(self.run_folder, "tmp", "orx-test-AbCdEf", "config"))
        self.touch(self.shm, "orx-%d-%s-test-123-windows" % (os.getuid(), self.name))
        self.touch(self.shm, "orx-65534-%s-read-only-build-9" % self.name)
        self.touch(self.tmp, "orx.optsdir_tTLNC8")
        done = self.script("check")
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertIn("Left behind by the test run", done.stdout)
        for name in ("orx-test-AbCdEf/config", "orx-%d-%s-test-123-windows" % (os.getuid(),
                                                                                  self.name),
                     "orx-65534-%s-read-only-build-9" % self.name, "orx.optsdir_tTLNC8"):
            self.assertIn("    " + name + "\n", done.stdout)
        self.assertNotIn("orx.before_abc", done.stdout)

    def test_nothing_of_another_process_is_blamed(self):
        self.assertEqual(self.script("start").returncode, 0)
        # Another run's named objects, a name this tree does not give, an entry a running
        # process uses, another run's folder.
        self.touch(self.shm, "orx-%d-orx-run-other-test-5-windows" % os.getuid())
        self.touch(self.shm, "orx-%d-%sX-test-5" % (os.getuid(), self.name))
        self.touch(self.tmp, "cc12345.s")
        used = os.path.join(self.tmp, "orx-test-inuse")
        os.makedirs(used)
        self.beside(dict(os.environ), cwd=used)
        os.makedirs(os.path.join(self.tmp, "orx-run-other"))
        done = self.script("check")
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertIn("Nothing left behind", done.stdout)

    def test_beside_another_run_new_entries_of_tmp_are_only_listed(self):
        self.env.pop("ORX_LEFT_BEHIND_ALONE")
        self.beside(dict(os.environ, ORX_TEST_RUN="orx-run-other"))
        self.assertEqual(self.script("start").returncode, 0)
        self.touch(self.tmp, "orx.writers_R1nn5I")
        done = self.script("check")
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertIn("Perhaps left behind", done.stdout)
        self.assertIn("orx.writers_R1nn5I", done.stdout)
        # Its own TMPDIR is the run's alone, whatever runs beside it.
        self.touch(os.path.join(self.run_folder, "tmp"), "orx-test-x/late")
        done = self.script("check")
        self.assertEqual(done.returncode, 1, done.stdout)


if __name__ == "__main__":
    unittest.main()
