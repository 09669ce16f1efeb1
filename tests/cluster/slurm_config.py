"""The slurm.conf of a one-node test cluster: everything in its own folder, on
the loopback address, without accounting or cgroups, and tuned to schedule at
once rather than on the minute."""


def slurm_conf(folder, controller_host, controller_port, node_port, node, partition, cpus,
               munge_socket, task_prolog):
    """The text of slurm.conf for a cluster whose files are all under folder."""
    settings = [
        ("ClusterName", "lumoratest"),
        # The controller checks that it runs on this host; the clients reach it by address.
        ("SlurmctldHost", "%s(127.0.0.1)" % controller_host),
        ("SlurmctldPort", controller_port),
        ("SlurmdPort", node_port),
        ("SlurmUser", "root"),
        ("SlurmdUser", "root"),
        # Daemons, clients and job steps all ask the munge daemon of this cluster.
        ("AuthType", "auth/munge"),
        ("CredType", "cred/munge"),
        ("AuthInfo", "socket=%s" % munge_socket),
        ("StateSaveLocation", "%s/state" % folder),
        ("SlurmdSpoolDir", "%s/spool" % folder),
        ("SlurmctldPidFile", "%s/run/slurmctld.pid" % folder),
        ("SlurmdPidFile", "%s/run/slurmd.pid" % folder),
        ("SlurmctldLogFile", "%s/log/slurmctld.log" % folder),
        ("SlurmdLogFile", "%s/log/slurmd.log" % folder),
        # Not the system's plug-in list in /etc/slurm.
        ("PlugStackConfig", "%s/plugstack.conf" % folder),
        ("ProctrackType", "proctrack/linuxproc"),
        ("TaskPlugin", "task/none"),
        # Holds each task while the test's gate is closed.
        ("TaskProlog", task_prolog),
        ("SelectType", "select/cons_tres"),
        ("SelectTypeParameters", "CR_CPU"),
        ("AccountingStorageType", "accounting_storage/none"),
        ("JobAcctGatherType", "jobacct_gather/none"),
        ("JobCompType", "jobcomp/none"),
        ("MpiDefault", "none"),
        ("SwitchType", "switch/none"),
        ("ReturnToService", "2"),
        # The node offers the CPUs configured here whatever this machine has, so that
        # every array task of a test runs at once even on a small machine.
        ("SlurmdParameters", "config_overrides"),
        # Finished jobs stay visible to scontrol and squeue (there is no accounting).
        ("MinJobAge", "3600"),
        # A cancelled task is killed two seconds after its SIGTERM, not thirty.
        ("KillWait", "2"),
        # The main scheduler passes every second, not every minute, and starts a batch job
        # at its first pass (the first pass comes about 3 s after the controller starts).
        ("SchedulerType", "sched/builtin"),
        ("SchedulerParameters", "sched_interval=1,batch_sched_delay=0,sched_min_interval=0"),
        ("MessageTimeout", "10"),
        ("NodeName", "%s NodeHostname=localhost NodeAddr=127.0.0.1 CPUs=%d RealMemory=1000"
         " State=UNKNOWN" % (node, cpus)),
        ("PartitionName", "%s Nodes=%s Default=YES MaxTime=INFINITE State=UP"
         % (partition, node)),
    ]
    return "".join("%s=%s\n" % (key, value) for key, value in settings)
